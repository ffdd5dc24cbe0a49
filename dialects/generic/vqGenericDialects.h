// Start-up registration of the generic dialects, in the order the dialect list gives.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class TvqBaseSyntaxProvider;

// Registers the universal provider (first of all dialects). Safe to call more than once.
void RegisterGenericSyntaxProviders();

// A short name of a registered provider: its class name without the "Tvq" prefix and the
// "SyntaxProvider" suffix, in lower case ("universal", "mssql", ...).
QString SyntaxProviderShortName(const QString &ClassName);
// The short names of the registered providers, in registration order.
QStringList SyntaxProviderShortNames();
// A new provider of the registered class with that short name (or class name, any case); null when none.
std::unique_ptr<TvqBaseSyntaxProvider> CreateSyntaxProviderByName(const QString &Name);
