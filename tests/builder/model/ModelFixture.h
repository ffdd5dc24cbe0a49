// A headless builder on the universal dialect, and the table files of the model tests.
#pragma once

#include "builder/model/vqQueryBuilder.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class TvqBaseSyntaxProvider;
class TvqDatasource;
class TvqLink;
class TvqUnionSubQuery;

class ModelFixture : public ::testing::Test
{
protected:
    ModelFixture();
    ~ModelFixture() override;

    // Every datasource of the model, union subqueries in order, FROM order inside each.
    QList<TvqDatasource *> Datasources(TvqSubQuery *Query = nullptr) const;
    // Every datasource of every subquery of B, in registration order, FROM order inside each.
    static QList<TvqDatasource *> EveryDatasource(TvqQueryBuilder *B);
    // Delivers the builder's posted messages.
    static void FlushPosted();
    // The active union subquery of the main query.
    TvqUnionSubQuery *Block() const;
    // Every link of Block's FROM tree.
    QList<TvqLink *> AllLinks() const;
    // The builder's text once the posted messages are delivered.
    std::string Sql() const;
    // Puts the builder on the dialect registered under Name, the fixture keeping the provider.
    void UseDialect(const QString &Name);

    std::unique_ptr<TvqBaseSyntaxProvider> Provider;
    std::unique_ptr<TvqQueryBuilder> Builder;
};

// The steps Steps counts at Small and at four times Small items (vqLookupSteps) grow at most five times:
// linear in the items, where a search of a whole list per item grows them about sixteen times.
void ExpectLinearSteps(const std::function<std::uint64_t(int Items)> &Steps, int Small);

// One entry of a table file: "field: value" lines; entries separated by blank lines, "#" comments.
struct TableEntry
{
    int Line = 0;
    QString Sql;
    QString Expect;
    QString Value(const QString &Field) const;
    std::vector<std::pair<QString, QString>> Fields;
};
std::vector<TableEntry> ReadTable(const QString &Name);
