// The layout document of a query: its SQL and, per subquery, per SELECT block and per datasource, where
// each box stands. TvqQueryBuilder::SaveLayoutToXML and LoadLayoutFromXML write and read the whole
// document; the node-level writers and readers live here, one pair per node family.
//
//   <LumoraLayout><SQL>...</SQL><SubQueries>
//     <SubQuery SQL="..."><UnionSubQuery><DataSource SQL="..." X=".." Y=".." Width=".." Height=".."/>
//
// Positions are content coordinates of the design pane (independent of scrolling); Height 0 marks a box
// collapsed to its caption.
#pragma once

#include <QString>
#include <memory>

namespace pugi {
class xml_node;
}
class TSQLBuilder;
class TvqDatasource;
class TvqDatasourceGroup;
class TvqQueryBuilder;
class TvqSubQuery;
class TvqUnionSubQuery;

class TvqLayoutXML
{
public:
    // The builder every SQL text of the document is rendered with: the context's expanded preset with
    // virtual fields and objects kept by name, on one line. Owned by the caller.
    static std::unique_ptr<TSQLBuilder> CreateSQLBuilder(TvqQueryBuilder *Builder);

    static QString Save(TvqQueryBuilder *Builder);
    // Raises Exception with the reason when the document cannot be read; what was applied stays.
    static void Load(TvqQueryBuilder *Builder, const QString &Text);

    static void SaveSubQuery(TvqSubQuery *Query, pugi::xml_node Parent, TSQLBuilder *SQLBuilder);
    static void SaveUnionSubQuery(TvqUnionSubQuery *Union, pugi::xml_node Parent, TSQLBuilder *SQLBuilder);
    static void SaveDatasourceGroup(TvqDatasourceGroup *Group, pugi::xml_node Parent,
                                    TSQLBuilder *SQLBuilder);
    static void SaveDatasource(TvqDatasource *Datasource, pugi::xml_node Parent, TSQLBuilder *SQLBuilder);

    // Each reader picks its element by SQL text; of several nodes with the same text the n-th takes the
    // n-th element of that text, so equal nodes keep separate places. LoadSubQuery answers the element
    // it read (empty when none matched).
    static pugi::xml_node LoadSubQuery(TvqSubQuery *Query, pugi::xml_node SubQueries,
                                       TSQLBuilder *SQLBuilder);
    static void LoadUnionSubQuery(TvqUnionSubQuery *Union, pugi::xml_node Element, TSQLBuilder *SQLBuilder);
    static void LoadDatasourceGroup(TvqDatasourceGroup *Group, pugi::xml_node Element,
                                    TSQLBuilder *SQLBuilder);
    static void LoadDatasource(TvqDatasource *Datasource, pugi::xml_node Element, TSQLBuilder *SQLBuilder);
};
