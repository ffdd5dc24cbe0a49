/*
 * Runs up to two link passes for a newly added datasource, relations before equal field names,
 * each switched by its own option.
 */
#include "builder/model/vqAddedObjectLinks.h"

#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqUnionSubQuery.h"

void vqLinkAddedObject(TvqUnionSubQuery *Union, TvqDatasource *Datasource)
{
    // Without a builder there are no link options to ask.
    if (!Union || !Datasource || !Union->Builder())
        return;
    const TvqLinkOptions *Options = Union->Builder()->LinkOptions();
    if (Options->CreateLinksFromRelations())
        Union->CreateLinksFromRelations(Datasource);
    if (Options->CreateLinksByIdenticalFieldNames())
        Union->CreateLinksByFieldNames(Datasource);
}
