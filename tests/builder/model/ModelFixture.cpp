/*
 * Builds a query builder on a syntax provider for each test and gives the tests short ways to
 * reach its active block, boxes, links and SQL text. The provider is handed over as a raw pointer,
 * so it has to outlive its use by the builder, both at teardown and when the dialect changes. Two
 * free functions stand apart from the fixture: one checks how work grows with input, the other
 * reads test cases from a text file.
 */
#include "ModelFixture.h"

#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/generic/vqGenericDialects.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCoreApplication>
#include <QFile>

ModelFixture::ModelFixture()
    : Provider(CreateSyntaxProviderByName(QStringLiteral("universal"))),
      Builder(std::make_unique<TvqQueryBuilder>())
{
    Builder->SetSyntaxProvider(Provider.get());
}

ModelFixture::~ModelFixture()
{
    // The builder goes first, while the provider it points to is still alive; events posted during
    // its destruction are then delivered before the test ends.
    Builder.reset();
    FlushPosted();
}

QList<TvqDatasource *> ModelFixture::Datasources(TvqSubQuery *Query) const
{
    QList<TvqDatasource *> List;
    // A null query stands for the root query.
    if (!Query)
        Query = Builder->RootQuery();
    for (TvqUnionSubQuery *Union : Query->UnionSubQueries())
        Union->DatasourceGroup()->CollectDatasources(List);
    return List;
}

QList<TvqDatasource *> ModelFixture::EveryDatasource(TvqQueryBuilder *B)
{
    QList<TvqDatasource *> List;
    for (int I = 0; I < B->SubQueries().GetCount(); ++I)
        for (TvqUnionSubQuery *Union : B->SubQueries().GetItem(I)->UnionSubQueries())
            Union->DatasourceGroup()->CollectDatasources(List);
    return List;
}

void ModelFixture::UseDialect(const QString &Name)
{
    std::unique_ptr<TvqBaseSyntaxProvider> Dialect = CreateSyntaxProviderByName(Name);
    if (!Dialect) {
        ADD_FAILURE() << "no dialect " << Name.toStdString();
        return;
    }
    // The builder lets go of the old provider before it is freed.
    Builder->SetSyntaxProvider(Dialect.get());
    // Moving the pointer keeps the object's address, so the one just given to the builder stays
    // valid; the old provider is freed here.
    Provider = std::move(Dialect);
}

void ModelFixture::FlushPosted()
{
    QCoreApplication::sendPostedEvents();
}

void ExpectLinearSteps(const std::function<std::uint64_t(int Items)> &Steps, int Small)
{
    const std::uint64_t AtSmall = Steps(Small);
    const std::uint64_t AtLarge = Steps(4 * Small);
    // Without this, a counter that never moves would pass as 0 <= 0.
    EXPECT_GT(AtSmall, 0u);
    // Four times the items may cost at most five times the steps: from 100, linear work reaches
    // 400 and passes, quadratic work reaches 1600 and fails.
    EXPECT_LE(AtLarge, 5 * AtSmall) << AtSmall << " -> " << AtLarge;
}

TvqUnionSubQuery *ModelFixture::Block() const
{
    return Builder->RootQuery()->ActiveUnionSubQuery();
}

QList<TvqLink *> ModelFixture::AllLinks() const
{
    QList<TvqLink *> List;
    Block()->DatasourceGroup()->CollectLinks(List);
    return List;
}

std::string ModelFixture::Sql() const
{
    // Delivers pending posted events first, so the text reflects whatever they change.
    FlushPosted();
    return Builder->GetSQL().toStdString();
}

QString TableEntry::Value(const QString &Field) const
{
    for (const auto &F : Fields)
        if (F.first == Field)
            return F.second;
    // A missing field gives a null string, which isEmpty() cannot tell from a field with no value.
    return QString();
}

std::vector<TableEntry> ReadTable(const QString &Name)
{
    std::vector<TableEntry> Entries;
    QFile File(QStringLiteral(LUMORA_MODEL_TEST_DATA "/") + Name);
    if (!File.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << File.fileName().toStdString();
        return Entries;
    }
    const QStringList Lines = QString::fromUtf8(File.readAll()).split(u'\n');
    TableEntry Current;
    auto Flush = [&]() {
        // Several blank lines in a row add no empty entries.
        if (!Current.Fields.empty()) {
            Current.Sql = Current.Value(QStringLiteral("sql"));
            Current.Expect = Current.Value(QStringLiteral("expect"));
            Entries.push_back(Current);
        }
        Current = TableEntry();
    };
    for (int I = 0; I < Lines.size(); ++I) {
        const QString Line = Lines[I].trimmed();
        if (Line.startsWith(u'#'))
            continue;
        if (Line.isEmpty()) {
            Flush();
            continue;
        }
        const qsizetype Colon = Line.indexOf(u':');
        // A field name has no space before its first colon: "sql: SELECT 1" starts a field, "WHERE
        // a = :p" continues one.
        if (Colon <= 0 || Line.left(Colon).contains(u' ')) {
            // A continuation line joins the previous value after a line break.
            if (!Current.Fields.empty())
                Current.Fields.back().second += QStringLiteral("\r\n") + Line;
            continue;
        }
        if (Current.Fields.empty())
            Current.Line = I + 1;
        Current.Fields.emplace_back(Line.left(Colon), Line.mid(Colon + 1).trimmed());
    }
    // The last entry may end at the end of the file without a blank line.
    Flush();
    return Entries;
}
