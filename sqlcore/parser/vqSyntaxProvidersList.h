// The registry of syntax-provider classes and the choice of a provider for a live connection.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TvqBaseSyntaxProvider;
class TvqBaseMetadataProvider;
namespace dac {
class Connection;
}

// A provider class: its name and its factory (the class-level virtual constructor, owner nil).
struct TvqSyntaxProviderClass
{
    QString Name;
    std::function<std::unique_ptr<TvqBaseSyntaxProvider>()> Create;
};

// Provider classes in registration order, which is also the order in which they are asked to
// recognise a server. Dialects register through explicit start-up calls, in the order of the
// dialect list.
class TvqSyntaxProvidersList
{
public:
    int Register(TvqSyntaxProviderClass ProviderClass);
    int Count() const { return static_cast<int>(FItems.size()); }
    const TvqSyntaxProviderClass &GetItem(int Index) const
    {
        return FItems.at(static_cast<std::size_t>(Index));
    }
    const TvqSyntaxProviderClass *FindByName(const QString &Name) const;

private:
    std::vector<TvqSyntaxProviderClass> FItems;
};

// The global registry.
TvqSyntaxProvidersList &GetSyntaxProvidersList();

// The provider class for a live connection: null when the metadata provider cannot run SQL (CanExecSQL
// is its answer). Otherwise every class in List order is created and asked IsSupportConnectedServer:
// the first exact answer (2) wins at once; else the first compatible answer (1); else null. Every
// instance is freed before the call returns.
const TvqSyntaxProviderClass *
DetectSyntaxProviderClass(TvqBaseMetadataProvider *MetadataProvider, dac::Connection *Connection,
                          bool CanExecSQL, const TvqSyntaxProvidersList &List = GetSyntaxProvidersList());
// The same, asking MetadataProvider whether it can run SQL (null without one).
const TvqSyntaxProviderClass *DetectSyntaxProviderClass(TvqBaseMetadataProvider *MetadataProvider,
                                                        dac::Connection *Connection);
