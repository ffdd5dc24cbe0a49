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
// The other names a command line may give for the dialect of that short name ("postgresql" for "pgsql",
// "access" for "msaccess"), in lower case; empty when it has none.
QStringList SyntaxProviderAliases(const QString &ShortName);
// "short (alias, alias)" for every registered provider, in registration order, for a tool's help.
QString SyntaxProviderNamesHelp();
// A new provider of the registered class with that short name, one of its aliases, or its class name or
// description (any case); null when none.
std::unique_ptr<TvqBaseSyntaxProvider> CreateSyntaxProviderByName(const QString &Name);
