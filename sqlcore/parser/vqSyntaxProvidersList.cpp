/*
 * Holds syntax-provider classes in a vector and picks one for a connection by creating each and
 * asking it. Registration appends to the list; lookup by name and detection scan it from the front
 * and return pointers into it. Such a pointer holds only until the next registration, which may
 * move the elements.
 */
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

// Duplicate names are accepted: FindByName then finds the earlier entry, while detection still
// asks both.
int TvqSyntaxProvidersList::Register(TvqSyntaxProviderClass ProviderClass)
{
    FItems.push_back(std::move(ProviderClass));
    return Count() - 1;
}

const TvqSyntaxProviderClass *TvqSyntaxProvidersList::FindByName(const QString &Name) const
{
    for (const TvqSyntaxProviderClass &c : FItems)
        if (c.Name == Name)
            return &c;
    return nullptr;
}

TvqSyntaxProvidersList &GetSyntaxProvidersList()
{
    static TvqSyntaxProvidersList list;
    return list;
}

const TvqSyntaxProviderClass *DetectSyntaxProviderClass(TvqBaseMetadataProvider *MetadataProvider,
                                                        dac::Connection *Connection, bool CanExecSQL,
                                                        const TvqSyntaxProvidersList &List)
{
    if (!CanExecSQL)
        return nullptr;
    const TvqSyntaxProviderClass *compatible = nullptr;
    for (int i = 0; i < List.Count(); ++i) {
        const TvqSyntaxProviderClass &c = List.GetItem(i);
        // Ownership moves from the factory's pointer to one that frees through TObjectDeleter, at
        // the end of each round or on return.
        std::unique_ptr<TvqBaseSyntaxProvider, TObjectDeleter> probe(c.Create().release());
        const int answer = probe->IsSupportConnectedServer(MetadataProvider, Connection);
        if (answer == 2)
            return &c;
        // Answers 1, 0, 1, 2 choose the fourth class; 1, 0, 1 choose the first.
        if (answer == 1 && !compatible)
            compatible = &c;
    }
    return compatible;
}

const TvqSyntaxProviderClass *DetectSyntaxProviderClass(TvqBaseMetadataProvider *MetadataProvider,
                                                        dac::Connection *Connection)
{
    return DetectSyntaxProviderClass(MetadataProvider, Connection,
                                     MetadataProvider && MetadataProvider->CanExecSQL());
}
