// The object page against an SQL Server catalog that the event-driven metadata provider replays
// (no SQL Server runs here): the object list, an object's source text and a table's script.
#include "app/ObjectBrowser.h"

#include "AppTestSupport.h"
#include "app/SqlMemo.h"
#include "app/TableScript.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"
#include "sqlcore/metadata/vqMetadataDataset.h"

#include <QTableView>
#include <gtest/gtest.h>
#include <map>

using namespace apptest;

namespace {

using Rows = std::vector<QVariantList>;
// An invalid QVariant, standing for SQL NULL in the rows below.
const QVariant Null;

// The catalog of one database: a table outside dbo, a view and a check constraint.
class ReplayedCatalog
{
public:
    TvqEventMetadataProvider provider;
    // Every statement in the order it was run, repeats included, so a test can prove that
    // something was not read again.
    QStringList statementsSeen;
    // The last NAME parameter seen. A statement without one leaves the earlier value in place.
    QString nameSeen;

    ReplayedCatalog()
    {
        // The answers below are tied to these statements by position: 0 is the object, 1 its
        // columns, 2 and 3 the indexes and their columns, 4 the checks, 5 the foreign keys, 7 the
        // extended properties. Reordering the list means reordering the answers.
        const QStringList script = tableScriptStatements();
        // The type codes keep the trailing blank of SQL Server's two-character type column, so
        // code that compares them has to allow for it.
        answer(TObjectBrowser::objectListSql(), {"name", "type", "type_desc"},
               {{"Pedido_Itens", "U ", "USER_TABLE"},
                {"vw_Resumo", "V ", "VIEW"},
                {"CK_Preco", "C ", "CHECK_CONSTRAINT"}});
        answer(script[0], {"object_id", "name", "schema_name", "schema_id", "name_width"},
               {{901, "Pedido_Itens", "vendas", 5, 21}});
        // Each row exercises one branch of the script: identity, collation, named default,
        // computed column, plain type, unlimited length (-1 becomes "max"), a float whose
        // precision is not written, and an overlong type name.
        answer(
            script[1],
            {"column_id", "name", "type_name", "max_length", "precision", "scale", "is_nullable",
             "is_identity", "seed_value", "increment_value", "collation_name", "computed_definition",
             "default_name", "default_definition", "rule_name", "rule_definition"},
            {{1, "ID", "int", 4, 10, 0, false, true, 1, 1, Null, Null, Null, Null, Null, Null},
             {2, "Descricao", "nvarchar", 120, 0, 0, true, false, Null, Null, "Latin1_General_CI_AS", Null,
              Null, Null, Null, Null},
             {3, "PRECO", "decimal", 9, 10, 2, false, false, Null, Null, Null, Null, "DF_PRECO", "((0))",
              Null, Null},
             {4, "TOTAL", "decimal", 9, 10, 2, true, false, Null, Null, Null, "([PRECO]*(2))", Null, Null,
              Null, Null},
             {5, "CRIADO", "datetime", 8, 23, 3, true, false, Null, Null, Null, Null, Null, Null, Null, Null},
             {6, "NOTA", "nvarchar", -1, 0, 0, true, false, Null, Null, Null, Null, Null, Null, Null, Null},
             {7, "PESO", "float", 8, 53, 0, true, false, Null, Null, Null, Null, Null, Null, Null, Null},
             {8, "TAG", "nome_de_tipo_muito_longo", 8, 0, 0, false, false, Null, Null, Null, Null, Null, Null,
              Null, Null}});
        // The primary key becomes a constraint inside CREATE TABLE, the other index a separate
        // CREATE INDEX. A fill factor of 0 writes nothing, 90 writes WITH FILLFACTOR = 90.
        answer(script[2], {"index_id", "name", "is_primary_key", "is_unique", "type_desc", "fill_factor"},
               {{1, "PK_Pedido_Itens", 1, 1, "CLUSTERED", 0}, {2, "IX_Desc", 0, 0, "NONCLUSTERED", 90}});
        // The included column of index 2 comes before its key column on purpose:
        // is_included_column, not row order, decides that PRECO goes to INCLUDE and Descricao to
        // the key.
        answer(script[3], {"index_id", "name", "key_ordinal", "is_included_column", "column_id"},
               {{1, "ID", 1, 0, 1}, {2, "PRECO", 0, 1, 3}, {2, "Descricao", 1, 0, 2}});
        answer(script[4], {"name", "definition"}, {{"CK_Preco", "([PRECO]>=(0))"}});
        answer(script[5], {"name", "column_name", "referenced_table", "referenced_column"},
               {{"FK_Pedido", "ID", "Pedidos", "ID"}});
        answer(script[6], {"definition"}, {});
        // The apostrophe must come out doubled in the script's string literal.
        answer(script[7], {"name", "value"}, {{"MS_Description", "Itens do pedido's"}});

        // The handler captures this, as does the function from runner(), so the catalog has to
        // stay in place and outlive its users. The tests declare it before the browser for that
        // reason.
        provider.OnExecSQLDatasetUR = [this](TvqBaseMetadataProvider *, const QString &sql,
                                             const TvqParams &params) -> std::unique_ptr<TvqMetadataDataset> {
            statementsSeen << sql;
            // Runs before the answer is chosen, because the source text below depends on the name
            // just received.
            for (const auto &[name, value] : params)
                if (name == QLatin1String("NAME"))
                    nameSeen = value.toString();
            // Handled apart from the map, since its answer varies with the parameter: the view has
            // a text, any other name gets one row holding NULL.
            if (sql == TObjectBrowser::objectSourceSql()) {
                const QVariant text =
                    nameSeen == QLatin1String("vw_Resumo")
                        ? QVariant(QStringLiteral("CREATE VIEW vw_Resumo AS SELECT 1 AS um"))
                        : Null;
                return std::make_unique<TvqMemoryDataset>(QStringList{QStringLiteral("SQL")}, Rows{{text}});
            }
            // Matches the whole statement text. An unexpected statement throws, and runner() hands
            // that exception to its callback, so a changed query shows up as a failed read.
            const auto found = m_answers.find(sql);
            if (found == m_answers.end())
                throw std::runtime_error("no canned answer");
            return std::make_unique<TvqMemoryDataset>(found->second.first, found->second.second);
        };
    }

    // Runs the statements through the provider, as the window's session would on the server.
    TObjectBrowser::CatalogRunner runner()
    {
        // Runs everything before returning, callback included, which is why the tests can check
        // the browser right after a call without waiting.
        return [this](const QStringList &statements, const QVariantMap &params, TObjectBrowser::Done done) {
            QList<dac::MemoryTable> results;
            try {
                TvqParams values;
                for (auto it = params.begin(); it != params.end(); ++it)
                    values.emplace_back(it.key(), it.value());
                for (const QString &sql : statements) {
                    std::unique_ptr<TvqMetadataDataset> rows = provider.ExecSQLDataset(nullptr, sql, values);
                    dac::FieldDefinitions fields;
                    for (int i = 0; i < rows->FieldCount(); ++i) {
                        dac::FieldDefinition field;
                        field.name = rows->FieldName(i);
                        fields << field;
                    }
                    // Built even when no row follows, so an empty answer still carries its column
                    // names.
                    dac::MemoryTable table(fields, {});
                    for (; !rows->Eof(); rows->Next()) {
                        QVariantList row;
                        for (int i = 0; i < rows->FieldCount(); ++i)
                            row << rows->Value(i);
                        table.appendRow(row);
                    }
                    // One table per statement, empty ones included: the receiver tells the results
                    // apart by position.
                    results << table;
                }
            } catch (...) {
                return done({}, std::current_exception());
            }
            // Kept outside the try block: an exception thrown by the callback itself would
            // otherwise be caught above and call it a second time.
            done(results, nullptr);
        };
    }

private:
    // Registers the rows for one statement. Byte arrays, chars and C strings become QString, read
    // as UTF-8; numbers, booleans and nulls pass unchanged. Registering the same text again
    // replaces the earlier answer.
    void answer(const QString &sql, std::initializer_list<const char *> columns, const Rows &rows)
    {
        QStringList names;
        for (const char *c : columns)
            names << QString::fromLatin1(c);
        Rows converted;
        for (const QVariantList &row : rows) {
            QVariantList values;
            for (const QVariant &v : row)
                values << (v.typeId() == QMetaType::QByteArray || v.typeId() == QMetaType::Char ||
                                   QByteArray(v.typeName()) == "const char*"
                               ? QVariant(QString::fromUtf8(v.toByteArray()))
                               : v);
            converted.push_back(values);
        }
        m_answers[sql] = {names, converted};
    }
    std::map<QString, std::pair<QStringList, Rows>> m_answers;
};

// Spells out runs of blanks in the expected scripts as counts, which can be checked against the
// column widths.
QString pad(int n)
{
    return QString(n, QLatin1Char(' '));
}

TEST(ObjectBrowser, ListsTheObjectsAndShowsAViewsDefinition)
{
    ReplayedCatalog catalog;
    TObjectBrowser browser;
    // Needed before the page is shown, as showing it reads the list through this runner.
    browser.setCatalogRunner(catalog.runner());
    browser.TabSheet4Show();
    ASSERT_TRUE(browser.isListOpen());
    EXPECT_EQ(browser.listRowCount(), 3);
    EXPECT_EQ(catalog.statementsSeen, QStringList{TObjectBrowser::objectListSql()});
    browser.TabSheet4Show(); // already open: not read again
    EXPECT_EQ(catalog.statementsSeen.size(), 1);

    ASSERT_TRUE(browser.selectObject(QStringLiteral("vw_Resumo")));
    // Acts on the row selected just before. A view only fills the memo and leaves the list open,
    // unlike a table in the next test.
    browser.dxDBGrid1DblClick();
    EXPECT_EQ(catalog.nameSeen, QStringLiteral("vw_Resumo"));
    EXPECT_EQ(browser.AdvMemo2->text(), QStringLiteral("CREATE VIEW vw_Resumo AS SELECT 1 AS um"));
    EXPECT_TRUE(browser.isListOpen());
}

TEST(ObjectBrowser, ATableGetsItsScriptUnderItsOwnSchemaAndTheListClosesUntilShownAgain)
{
    ReplayedCatalog catalog;
    TObjectBrowser browser;
    browser.setCatalogRunner(catalog.runner());
    browser.TabSheet4Show();
    ASSERT_TRUE(browser.selectObject(QStringLiteral("Pedido_Itens")));
    browser.dxDBGrid1DblClick();
    EXPECT_EQ(catalog.nameSeen, QStringLiteral("Pedido_Itens"));

    const QString CRLF = QStringLiteral("\r\n");
    // Column names are filled to one more than the longest: DESCRICAO has 9 letters, so 9 + 1 = 10
    // and ID gets 2 + 8. Constraint and index names are filled to the object's name_width of 21:
    // PK_Pedido_Itens 15 + 6, CK_Preco 8 + 13, FK_Pedido 9 + 12, IX_Desc 7 + 14. A computed column
    // shows only its expression, with no type or nullability.
    const QString expected =
        QStringLiteral("CREATE TABLE [vendas].[PEDIDO_ITENS] ( ") + CRLF + "[ID] " + pad(8) + "INT" +
        pad(13) + " IDENTITY(1,1)" + pad(2) + " NOT NULL," +
        // nvarchar lengths are characters: 120 bytes are 60 characters
        CRLF + "[DESCRICAO] " + pad(1) + "NVARCHAR(60) " + pad(4) + pad(7) + pad(8) +
        " COLLATE Latin1_General_CI_AS     NULL," + CRLF + "[PRECO] " + pad(5) + "DECIMAL(10,2) " + pad(2) +
        pad(2) + pad(14) + " NOT NULL" + CRLF + "CONSTRAINT [DF_PRECO] DEFAULT ((0))," + CRLF + "[TOTAL] " +
        pad(5) + "AS ([PRECO]*(2))," + CRLF + "[CRIADO] " + pad(4) + "DATETIME" + pad(10) + pad(14) +
        "     NULL," + CRLF + "[NOTA] " + pad(6) + "NVARCHAR(max)" + pad(4) + pad(7) + pad(8) + "     NULL," +
        CRLF + "[PESO] " + pad(6) + "FLOAT" + pad(9) + pad(7) + pad(11) + "     NULL," +
        // a type name wider than its column gets no fill instead of blanking the script
        CRLF + "[TAG] " + pad(7) + "NOME_DE_TIPO_MUITO_LONGO" + pad(14) + pad(2) + " NOT NULL," + CRLF +
        "CONSTRAINT   [PK_Pedido_Itens] " + pad(6) + " PRIMARY KEY CLUSTERED    (ID)," + CRLF +
        "CONSTRAINT   [CK_Preco] " + pad(13) + " CHECK ([PRECO]>=(0))," + CRLF + "CONSTRAINT   [FK_Pedido]" +
        pad(12) + "  FOREIGN KEY (ID) REFERENCES Pedidos(ID))" + CRLF + CRLF + "GO" + CRLF + CRLF +
        "CREATE INDEX [IX_Desc] " + pad(14) +
        " ON [Pedido_Itens] (Descricao) INCLUDE (PRECO) WITH FILLFACTOR = 90" + CRLF + "GO" + CRLF + CRLF +
        "EXEC sys.sp_addextendedproperty           @name = N'MS_Description', @value = N'Itens do pedido''s',"
        "           @level0type = N'SCHEMA', @level0name = [vendas],           @level1type = N'TABLE', "
        "@level1name = [Pedido_Itens];";
    EXPECT_EQ(browser.AdvMemo2->text(), expected);
    EXPECT_FALSE(browser.isListOpen());
    // A closed list counts no rows, so showing the page again has to read it anew.
    EXPECT_EQ(browser.listRowCount(), 0);
    browser.TabSheet4Show();
    EXPECT_EQ(browser.listRowCount(), 3);
}

TEST(TableScript, ATableWithOnlyColumnsEndsInAClosingBracketAndLineBreak)
{
    const QStringList objectColumns{"object_id", "name", "schema_name", "schema_id", "name_width"};
    // Only names are filled in, as in the replayed catalog; the script looks its values up by
    // them.
    auto fields = [](const QStringList &names) {
        dac::FieldDefinitions list;
        for (const QString &n : names) {
            dac::FieldDefinition f;
            f.name = n;
            list << f;
        }
        return list;
    };
    TableScriptCatalog catalog;
    catalog.object = dac::MemoryTable(fields(objectColumns), {{1, "t", "dbo", 1, 3}});
    // Leaves out precision, identity, collation and the rest: a missing column has to read like a
    // null one. The varchar length stays 10, since it counts bytes and is not halved as for
    // nvarchar.
    catalog.columns = dac::MemoryTable(fields({"name", "type_name", "max_length", "is_nullable"}),
                                       {{"a", "varchar", 10, true}});
    EXPECT_EQ(tableScript(catalog), QStringLiteral("CREATE TABLE [dbo].[T] ( \r\n[A] ") + pad(1) +
                                        "VARCHAR(10) " + pad(4) + pad(7) + pad(9) + "     NULL)\r\n");
    // The object row stays, so the table is still named but its brackets are empty.
    catalog.columns = dac::MemoryTable();
    EXPECT_EQ(tableScript(catalog), QStringLiteral("CREATE TABLE [dbo].[T] ()\r\n"));
    // Without an object row there is nothing to name, and the script is empty rather than a broken
    // statement.
    EXPECT_EQ(tableScript(TableScriptCatalog()), QString());
}

} // namespace
