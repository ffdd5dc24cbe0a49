// The SQLite provider on real databases: the probe, the attached databases, objects and fields (composite
// keys, names holding quotes, an attached database), and a corpus of statements whose rows are the same
// before and after being parsed and written back.
#include "CorpusFile.h"
#include "dialects/sqlite/vqSQLiteSyntaxProvider.h"
#include "fixtures/same_rows.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lumora::test::TestServer;

namespace {

// GoogleTest makes a new fixture object for each test, so the connection, the tables and the
// metadata container are set up afresh and a test may add tables of its own.
class SQLiteServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first so that nothing is opened when the server is not available; TearDown allows
        // for a SetUp that stopped at this point.
        LUMORA_REQUIRE_SERVER(TestServer::SQLite);
        Connection = std::make_unique<dac::Connection>(lumora::test::serverSettings(TestServer::SQLite));
        Connection->connect();
        // The connection is already open when the metadata provider gets it, and the context has
        // both providers before the container is built on it.
        Metadata.SetConnection(Connection.get());
        Context.SetMetadataProvider(&Metadata);
        Context.SetSyntaxProvider(&Provider);
        Container = std::make_unique<TvqMetadataContainer>(nullptr, &Context);
        Context.SetMetadataContainer(Container.get());
        // id is declared NOT NULL as well as PRIMARY KEY, which is what makes it come back as
        // null=0 in the field test.
        Exec(QStringLiteral("CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20), qty INTEGER, "
                            "price NUMERIC, d TEXT)"));
        // Supplies both a key of two columns and a foreign key to t, the one relation present
        // before a test adds its own.
        Exec(QStringLiteral(
            "CREATE TABLE u (a INTEGER NOT NULL, b TEXT NOT NULL, tid INTEGER REFERENCES t(id), "
            "note TEXT, PRIMARY KEY (a, b))"));
        // The doubled quote is SQL escaping: the table is named o"dd, with a single quote
        // character in the middle.
        Exec(QStringLiteral("CREATE TABLE \"o\"\"dd\" (k INTEGER PRIMARY KEY, v TEXT)"));
        // The rows mix NULLs, repeated values, a percent sign inside text and 'ab' beside 'AB', so
        // that comparisons, grouping and LIKE have something to tell apart.
        for (const char *row :
             {"1, 'ab', 1, 1.5, '2001-02-03'", "2, 'b', 2, 2.25, '2002-03-04'", "3, NULL, 3, 3, '2001-02-03'",
              "4, 'a%c', NULL, NULL, NULL", "5, 'AB', 2, 0.1, '2010-12-31'"})
            Exec(QStringLiteral("INSERT INTO t VALUES (%1)").arg(QLatin1String(row)));
        // The last row refers to id 7, which t does not have, so it stays unmatched in a join. The
        // insert works only while SQLite's foreign key enforcement is off.
        for (const char *row : {"1, 'x', 1, 'p'", "2, 'y', 1, NULL", "3, 'z', 2, 'q'", "4, 'w', 7, NULL"})
            Exec(QStringLiteral("INSERT INTO u VALUES (%1)").arg(QLatin1String(row)));
        ASSERT_TRUE(Other.isValid());
        const QString path = Other.filePath(QStringLiteral("other.db"));
        // The file does not exist yet; SQLite creates it on attaching. An attachment belongs to
        // one connection, so aux can be seen only through this one.
        Exec(QStringLiteral("ATTACH DATABASE '%1' AS aux").arg(path));
        // The key is declared as (y, x), the reverse of the column order, so that the tests can
        // tell key order from column order.
        Exec(QStringLiteral("CREATE TABLE aux.w (x INTEGER, y TEXT, PRIMARY KEY (y, x))"));
        Exec(QStringLiteral("INSERT INTO aux.w VALUES (1, 'one'), (2, 'two')"));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp was skipped or failed, so the connection may
        // never have been made.
        if (!Connection)
            return;
        // Members are destroyed in reverse order of declaration, the container before the context.
        // Detaching first keeps the context from pointing to a container that is already gone.
        Context.SetMetadataContainer(nullptr);
        Context.SetSyntaxProvider(nullptr);
        Metadata.SetConnection(nullptr);
    }

    // Uses a fresh query object for each statement and reads no result, so it suits statements run
    // for their effect.
    void Exec(const QString &Sql)
    {
        dac::Query q(*Connection);
        q.setSql(Sql);
        q.execute();
    }

    // Adds a table object holding just its name to the container, with no fields loaded. The
    // container owns it, so the returned pointer is valid only until the container drops it or is
    // replaced.
    TvqMetadataTable *TableObject(const QString &Database, const QString &Name)
    {
        auto table = std::make_unique<TvqMetadataTable>(Container.get(), &Context);
        // Taken before the move into the container, which leaves table empty.
        TvqMetadataTable *raw = table.get();
        // An empty database name leaves the table's database unset, which is how a test asks for
        // the default one.
        if (!Database.isEmpty()) {
            auto database = std::make_unique<TSQLQualifiedName>(&Context);
            database->Insert(0, TastTokenIdentifier::CreateWithName(&Context, Database, false));
            raw->SetDatabase(database.get());
        }
        auto name = TastTokenIdentifier::CreateWithName(&Context, Name, true);
        raw->SetName(name.get());
        Container->AddObject(std::move(table));
        return raw;
    }

    // Puts the fields into one line in their stored order, as in "id integer pk=1 null=0". The
    // type is put in lower case, so its spelling in the CREATE TABLE does not matter.
    QString Described(TvqMetadataObject *Object)
    {
        QStringList described;
        for (int i = 0; i < Object->Fields()->Count(); ++i) {
            const TvqMetadataField *f = Object->Fields()->GetField(i);
            // Name and type are filled in together, so a percent sign in a name cannot be taken
            // for a placeholder; the flags then take %3 and %4 in turn.
            described << QStringLiteral("%1 %2 pk=%3 null=%4")
                             .arg(f->Name()->GetNameStrNoAltNames(), f->FieldTypeName().toLower())
                             .arg(f->PrimaryKey())
                             .arg(f->Nullable());
        }
        return described.join(u", ");
    }

    // Each relation kept by Object: "[fk ]db.child(child fields)->(key fields)".
    static QString Relations(TvqMetadataObject *Object)
    {
        // Gives the first part of each name. An empty name adds an empty text instead of being
        // left out, so child and key columns still match by position.
        auto names = [](TvqMetadataQualifiedNamesList *List) {
            QStringList texts;
            for (int i = 0; i < List->Count(); ++i)
                texts << (List->GetItem(i)->GetCount() > 0 ? List->GetItem(i)->GetItem(0)->Text()
                                                           : QString());
            return texts.join(u',');
        };
        QStringList described;
        for (int i = 0; i < Object->Relations()->Count(); ++i) {
            const TvqMetadataRelation *r = Object->Relations()->GetRelation(i);
            // The database may be missing or have no parts; nothing is then written before the
            // dot, as in ".u(tid)->(id)".
            const TSQLQualifiedName *db = r->ChildDatabase();
            described << QStringLiteral("%1%2.%3(%4)->(%5)")
                             .arg(r->IsForeignKey() ? QStringLiteral("fk ") : QString(),
                                  db && db->GetCount() > 0 ? db->GetItem(0)->Text() : QString(),
                                  r->ChildName()->Text(), names(r->ChildFields()), names(r->KeyFields()));
        }
        // Sorted so that the expected texts do not depend on the order in which the relations were
        // loaded.
        described.sort();
        return described.join(u"; ");
    }

    // The directory is declared before the connection and so is removed after it, once the
    // attached file inside is no longer in use.
    QTemporaryDir Other;
    std::unique_ptr<dac::Connection> Connection;
    TvqUniDACMetadataProvider Metadata;
    TvqSQLiteSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    std::unique_ptr<TvqMetadataContainer> Container;
};

} // namespace

TEST_F(SQLiteServer, TheProbeKnowsSQLite)
{
    EXPECT_EQ(Provider.IsSupportConnectedServer(&Metadata, Connection.get()), 2);
}

TEST_F(SQLiteServer, AttachedDatabasesAreListed)
{
    QStringList names;
    Provider.GetDatabasesList(&Context, Connection.get(), names);
    // Tests for membership, not for the whole list, so further databases reported by the
    // connection do no harm.
    EXPECT_TRUE(names.contains(QStringLiteral("main"))) << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("aux"))) << names.join(u',').toStdString();
    auto main = Provider.GetDefaultDatabaseName(&Context, Connection.get());
    // Stops here on a null result, since the next line reads the name's first part.
    ASSERT_TRUE(main);
    EXPECT_EQ(main->GetItem(0)->Text().toStdString(), "main");
}

TEST_F(SQLiteServer, ObjectsOfEachDatabase)
{
    // Loads one database into a new container and returns the sorted names. Reusing the container
    // would mix the objects of main into the answer for aux.
    auto objectNames = [this](const QString &Database) {
        Container = std::make_unique<TvqMetadataContainer>(nullptr, &Context);
        // The assignment above destroyed the previous container, so the context has to be pointed
        // to the new one before anything is loaded.
        Context.SetMetadataContainer(Container.get());
        auto database = std::make_unique<TSQLQualifiedName>(&Context);
        database->Insert(0, TastTokenIdentifier::CreateWithName(&Context, Database, false));
        Provider.LoadMetadataObjects(&Context, Connection.get(), Container.get(), nullptr, database.get());
        QStringList names;
        // Objects without a name are passed over.
        for (int i = 0; i < Container->Count(); ++i)
            if (Container->GetItem(i)->Name())
                names << Container->GetItem(i)->Name()->Text();
        names.sort();
        return names.join(u',');
    };
    // The two answers must not overlap: w belongs to aux alone, and the tables of main must not
    // appear under it.
    EXPECT_EQ(objectNames(QStringLiteral("main")).toStdString(), "o\"dd,t,u");
    EXPECT_EQ(objectNames(QStringLiteral("aux")).toStdString(), "w");
}

TEST_F(SQLiteServer, FieldsFromTheTableInfoPragma)
{
    TvqMetadataTable *t = TableObject(QStringLiteral("main"), QStringLiteral("t"));
    Provider.LoadFieldsByQuery(&Context, Connection.get(), t);
    // The length is not part of the type name: VARCHAR(20) comes back as "varchar".
    EXPECT_EQ(Described(t).toStdString(),
              "id integer pk=1 null=0, name varchar pk=0 null=1, qty integer pk=0 "
              "null=1, price numeric pk=0 null=1, d text pk=0 null=1");
    // Every column of a composite key is a key column, the second one included.
    TvqMetadataTable *u = TableObject(QString(), QStringLiteral("u"));
    // This table has no database set, so it has to be found through the default one.
    Provider.LoadFieldsByQuery(&Context, Connection.get(), u);
    EXPECT_EQ(Described(u).toStdString(),
              "a integer pk=1 null=0, b text pk=1 null=0, tid integer pk=0 null=1, note text pk=0 null=1");
    // Names holding quotes, and a table of an attached database.
    TvqMetadataTable *odd = TableObject(QStringLiteral("main"), QStringLiteral("o\"dd"));
    Provider.LoadFieldsByQuery(&Context, Connection.get(), odd);
    // k is a key and still null=1, because table_info reports only a NOT NULL that was declared,
    // and this column has none.
    EXPECT_EQ(Described(odd).toStdString(), "k integer pk=1 null=1, v text pk=0 null=1");
    TvqMetadataTable *w = TableObject(QStringLiteral("aux"), QStringLiteral("w"));
    Provider.LoadFieldsByQuery(&Context, Connection.get(), w);
    // Fields follow the column order x, y although the key is declared as (y, x); both count as
    // key columns.
    EXPECT_EQ(Described(w).toStdString(), "x integer pk=1 null=1, y text pk=1 null=1");
}

TEST_F(SQLiteServer, ForeignKeysFromTheForeignKeyListPragma)
{
    // A composite key declared in another order than the parent's columns, a child name holding a quote,
    // and a key between two tables of an attached database.
    Exec(QStringLiteral("CREATE TABLE p (a INTEGER, b TEXT, PRIMARY KEY (a, b))"));
    // pb stands before pa here while p has a before b, so matching columns by position in the
    // tables would pair them wrongly.
    Exec(QStringLiteral("CREATE TABLE \"c\"\"q\" (pb TEXT, pa INTEGER, tid INTEGER REFERENCES t(id), "
                        "FOREIGN KEY (pb, pa) REFERENCES p(b, a))"));
    Exec(QStringLiteral("CREATE TABLE aux.r (wy TEXT, wx INTEGER, FOREIGN KEY (wx, wy) REFERENCES w(x, y))"));
    // The table objects are in the container before any load, because a key of the child is
    // recorded with the table it refers to.
    TvqMetadataTable *t = TableObject(QStringLiteral("main"), QStringLiteral("t"));
    TvqMetadataTable *p = TableObject(QStringLiteral("main"), QStringLiteral("p"));
    TvqMetadataTable *child = TableObject(QStringLiteral("main"), QStringLiteral("c\"q"));
    TvqMetadataTable *w = TableObject(QStringLiteral("aux"), QStringLiteral("w"));
    TvqMetadataTable *r = TableObject(QStringLiteral("aux"), QStringLiteral("r"));

    // Reads the foreign keys as well as the fields: the relations checked below on p and t come
    // from loading the child alone.
    Provider.LoadTableFields(&Context, Connection.get(), child);
    EXPECT_EQ(Described(child).toStdString(),
              "pb text pk=0 null=1, pa integer pk=0 null=1, tid integer pk=0 null=1");
    // The pairs keep the order of the declaration: pb goes with b and pa with a.
    EXPECT_EQ(Relations(p).toStdString(), "main.c\"q(pb,pa)->(b,a)");
    EXPECT_EQ(Relations(t).toStdString(), "main.c\"q(tid)->(id)");
    Provider.LoadTableFields(&Context, Connection.get(), r);
    EXPECT_EQ(Relations(w).toStdString(), "aux.r(wx,wy)->(x,y)");
    // Loading a table of aux must leave the relations found in main as they were.
    EXPECT_EQ(Relations(p).toStdString(), "main.c\"q(pb,pa)->(b,a)");

    // Inverted loading keeps the keys with the referencing table.
    Container->LoadInvertedRelations = true;
    Provider.LoadTableFields(&Context, Connection.get(), child);
    // The two sides change places: the referenced table now stands before the brackets with its
    // own columns, and the child's columns come after the arrow. For example, main.c"q(tid)->(id)
    // on t becomes fk main.t(id)->(tid) on the child.
    EXPECT_EQ(Relations(child).toStdString(), "fk main.p(b,a)->(pb,pa); fk main.t(id)->(tid)");

    // A table the pragma cannot read keeps its fields and gets no relations.
    TvqMetadataTable *missing = TableObject(QStringLiteral("nosuchdb"), QStringLiteral("t"));
    EXPECT_NO_THROW(Provider.LoadTableFields(&Context, Connection.get(), missing));
    EXPECT_EQ(missing->Relations()->Count(), 0);
}

TEST_F(SQLiteServer, ForeignKeysWithoutParentColumnsReferToThePrimaryKey)
{
    // The parent's key columns are taken in key order, not in column order; a parent without a declared key
    // gives no key columns.
    Exec(QStringLiteral("CREATE TABLE p (a INTEGER, b TEXT, PRIMARY KEY (b, a))"));
    Exec(QStringLiteral("CREATE TABLE nokey (z INTEGER)"));
    // None of the three references names parent columns: one goes to a single-column key, one to a
    // composite key and one to a table without a key.
    Exec(QStringLiteral("CREATE TABLE c (tid INTEGER REFERENCES t, pb TEXT, pa INTEGER, z INTEGER REFERENCES "
                        "nokey, FOREIGN KEY (pb, pa) REFERENCES p)"));
    Exec(QStringLiteral("CREATE TABLE aux.r (wy TEXT, wx INTEGER, FOREIGN KEY (wy, wx) REFERENCES w)"));
    TvqMetadataTable *t = TableObject(QStringLiteral("main"), QStringLiteral("t"));
    TvqMetadataTable *p = TableObject(QStringLiteral("main"), QStringLiteral("p"));
    TvqMetadataTable *nokey = TableObject(QStringLiteral("main"), QStringLiteral("nokey"));
    TvqMetadataTable *child = TableObject(QStringLiteral("main"), QStringLiteral("c"));
    TvqMetadataTable *w = TableObject(QStringLiteral("aux"), QStringLiteral("w"));
    TvqMetadataTable *r = TableObject(QStringLiteral("aux"), QStringLiteral("r"));

    Provider.LoadTableFields(&Context, Connection.get(), child);
    EXPECT_EQ(Relations(t).toStdString(), "main.c(tid)->(id)");
    EXPECT_EQ(Relations(p).toStdString(), "main.c(pb,pa)->(b,a)");
    // The relation is kept even though its key side is empty; only the column list is missing, not
    // the link between the tables.
    EXPECT_EQ(Relations(nokey).toStdString(), "main.c(z)->()");
    Provider.LoadTableFields(&Context, Connection.get(), r);
    // The parent key has to be looked up in aux, the child's own database, where w is declared
    // with (y, x).
    EXPECT_EQ(Relations(w).toStdString(), "aux.r(wy,wx)->(y,x)");

    Container->LoadInvertedRelations = true;
    Provider.LoadTableFields(&Context, Connection.get(), child);
    // The missing key columns of nokey now show up as empty brackets on the left, since the sides
    // are swapped.
    EXPECT_EQ(Relations(child).toStdString(),
              "fk main.nokey()->(z); fk main.p(b,a)->(pb,pa); fk main.t(id)->(tid)");
}

// The metadata load reads every table's foreign keys at once, so that a table knows the tables that
// reference it before any of them has had its fields loaded; a table's own field load then reads the
// same keys again and leaves one copy of each.
TEST_F(SQLiteServer, TheMetadataLoadKnowsTheKeysThatReferenceEachTable)
{
    Exec(QStringLiteral("CREATE TABLE p (a INTEGER, b TEXT, PRIMARY KEY (b, a))"));
    Exec(QStringLiteral("CREATE TABLE \"c\"\"q\" (pb TEXT, pa INTEGER, tid INTEGER REFERENCES t(id), "
                        "FOREIGN KEY (pb, pa) REFERENCES p)"));
    Exec(QStringLiteral("CREATE TABLE aux.r (wy TEXT, wx INTEGER, FOREIGN KEY (wy, wx) REFERENCES w)"));
    // The first three cases use the default database, so no database name stands before the dot;
    // the last one names aux, and the name appears.
    const struct
    {
        QString database; // empty: the default one, which the loaded names leave out
        bool inverted;
        QString table; // whose relations are read
        QString child; // whose fields are loaded afterwards
        // Expected twice: after the metadata load, and again after the child's fields have been
        // loaded.
        std::string relations;
    } cases[] = {
        {QString(), false, QStringLiteral("t"), QStringLiteral("u"), ".c\"q(tid)->(id); .u(tid)->(id)"},
        {QString(), false, QStringLiteral("p"), QStringLiteral("c\"q"), ".c\"q(pb,pa)->(b,a)"},
        {QString(), true, QStringLiteral("c\"q"), QStringLiteral("c\"q"),
         "fk .p(b,a)->(pb,pa); fk .t(id)->(tid)"},
        {QStringLiteral("aux"), false, QStringLiteral("w"), QStringLiteral("r"), "aux.r(wy,wx)->(y,x)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        // A new container for each case, so that relations loaded for one case cannot satisfy the
        // next.
        Container = std::make_unique<TvqMetadataContainer>(nullptr, &Context);
        Context.SetMetadataContainer(Container.get());
        // Set before the loads, since it decides which of the two tables receives each relation.
        Container->LoadInvertedRelations = c.inverted;
        // Stays null for the default database, and both loads below are then given that null.
        std::unique_ptr<TSQLQualifiedName> database;
        if (!c.database.isEmpty()) {
            database = std::make_unique<TSQLQualifiedName>(&Context);
            database->Insert(0, TastTokenIdentifier::CreateWithName(&Context, c.database, false));
        }
        Provider.LoadMetadataObjects(&Context, Connection.get(), Container.get(), nullptr, database.get());
        // Follows the object load, because the relations are attached to table objects that must
        // already be in the container.
        Provider.LoadMetadataRelations(&Context, Connection.get(), Container.get(), nullptr, database.get());
        // Finds a loaded object by the text of its name; the result is null both for an unknown
        // name and for an object that is not a table.
        auto loaded = [this](const QString &Name) -> TvqMetadataTable * {
            for (int i = 0; i < Container->Count(); ++i)
                if (Container->GetItem(i)->Name() && Container->GetItem(i)->Name()->Text() == Name)
                    return dynamic_cast<TvqMetadataTable *>(Container->GetItem(i));
            return nullptr;
        };
        TvqMetadataTable *table = loaded(c.table);
        TvqMetadataTable *child = loaded(c.child);
        ASSERT_TRUE(table && child);
        EXPECT_EQ(Relations(table).toStdString(), c.relations);
        Provider.LoadTableFields(&Context, Connection.get(), child);
        // The second reading must replace the keys and not add to them: in the first case a plain
        // append would list .u(tid)->(id) twice. The relation from c"q, whose fields were not
        // loaded, has to survive.
        EXPECT_EQ(Relations(table).toStdString(), c.relations);
    }
}

TEST_F(SQLiteServer, RowsAreTheSameAfterTheRoundTrip)
{
    int run = 0;
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("sqlite_rows.txt"))) {
        const QString sql = e.Value(QStringLiteral("select"));
        // The corpus position goes along as a label, so a failure can be traced to its entry.
        // Statements for which the helper returns false are not counted.
        if (lumora::test::expectSameRowsAfterRoundTrip(Context, *Connection, sql, e.Where.toStdString()))
            ++run;
    }
    // Without a lower limit the test would pass on an empty corpus or when no statement was
    // compared; at least 31 have to count.
    EXPECT_GT(run, 30);
}
