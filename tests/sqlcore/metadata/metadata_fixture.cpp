/*
 * Builds identifiers, qualified names and metadata objects from short dotted text, in which double
 * quotes mark a case-sensitive part and "@" starts a link name. MakeName splits such text into a
 * name, and NameText joins a name back together without the quotes. SetObjectName and the relation
 * helper spread the parts over name, schema and database. BuildFixtureContainer uses all of this
 * to fill a container with related tables, a view, a procedure and a synonym. The last two
 * functions find and read data files.
 */
#include "metadata_fixture.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"

#include <QFile>
#include <QStringList>

std::unique_ptr<TastTokenIdentifier> MakeIdent(TastContextBase *Context, const QString &Text,
                                               bool CaseSensitive)
{
    return TastTokenIdentifier::CreateWithName(Context, Text, CaseSensitive);
}

std::unique_ptr<TSQLQualifiedName> MakeName(TastContextBase *Context, const QString &Dotted)
{
    auto name = std::make_unique<TSQLQualifiedName>(Context);
    QString text = Dotted;
    const int at = text.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        name->DBLink.reset(MakeName(Context, text.mid(at + 1)));
        text = text.left(at);
    }
    // Splitting an empty text would give one empty part. Returning here leaves a name without
    // parts, which keeps any link already set.
    if (text.isEmpty())
        return name;
    for (const QString &part : text.split(QLatin1Char('.'))) {
        // The length check keeps a lone quote character from being taken for both the opening and
        // the closing quote. The text was already split at the dots, so a quoted part must not
        // contain one.
        const bool quoted =
            part.size() >= 2 && part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"'));
        name->AppendName(quoted ? part.mid(1, part.size() - 2) : part, quoted);
    }
    return name;
}

QString NameText(const TSQLQualifiedName *Name)
{
    if (!Name)
        return QStringLiteral("<null>");
    QStringList parts;
    // Item 0 is the last part written, so the loop runs backwards to restore the order: db1.dbo.t
    // has t at 0 and db1 at 2.
    for (int i = Name->GetCount() - 1; i >= 0; --i)
        parts << Name->GetItem(i)->Text();
    QString text = parts.join(QLatin1Char('.'));
    if (Name->DBLink && Name->DBLink->GetCount() > 0)
        text += QLatin1Char('@') + NameText(Name->DBLink.get());
    return text;
}

namespace {

// One part of dotted text; double quotes make it case sensitive.
std::unique_ptr<TastTokenIdentifier> PartIdent(TastContextBase *Context, const QString &Part)
{
    const bool quoted = Part.size() >= 2 && Part.startsWith(QLatin1Char('"'));
    return MakeIdent(Context, quoted ? Part.mid(1, Part.size() - 2) : Part, quoted);
}

} // namespace

void SetObjectName(TvqMetadataObject *Object, const QString &Dotted)
{
    TastContextBase *context = Object->Context();
    // Parts are taken from the end: the name, then the schema, and whatever is left becomes the
    // database. So "db1.dbo.t" sets all three, while "t" sets the name and leaves schema and
    // database as they were.
    QStringList parts = Dotted.split(QLatin1Char('.'));
    auto unquote = [&](const QString &part) { return PartIdent(context, part); };
    // The bracket groups the setters into one update, so the object is not reported while it is
    // only partly named.
    TvqUpdateBracket bracket(Object);
    Object->SetName(unquote(parts.takeLast()).get());
    if (!parts.isEmpty())
        Object->SetSchema(unquote(parts.takeLast()).get());
    // A database may itself have several parts, so the rest is joined again and passed on as one
    // dotted name.
    if (!parts.isEmpty())
        Object->SetDatabase(MakeName(context, parts.join(QLatin1Char('.'))).get());
}

namespace {

TvqMetadataField *AddField(TvqMetadataObject *Object, const QString &Name, TFieldType Type)
{
    auto name = MakeName(Object->Context(), Name);
    return Object->Fields()->AddFieldByName(name.get(), Type, 0, true, false, QString(), QString(),
                                            QString());
}

// Key is the object that stores the relation, whether it is the referencing or the referenced
// side. Child is split from the end as in SetObjectName, so a bare "audit" sets only the child's
// name and leaves the lookup to complete it.
void AddRelation(TvqMetadataObject *Key, bool ForeignKey, const QString &KeyField, const QString &Child,
                 const QString &ChildField, int KeyCardinality, int ChildCardinality)
{
    TastContextBase *context = Key->Context();
    TvqMetadataRelation *relation = Key->Relations()->AddRelation();
    relation->SetIsForeignKey(ForeignKey);
    relation->KeyFields()->Add(MakeName(context, KeyField).get());
    QStringList parts = Child.split(QLatin1Char('.'));
    relation->SetChildName(PartIdent(context, parts.takeLast()).get());
    if (!parts.isEmpty())
        relation->SetChildSchema(PartIdent(context, parts.takeLast()).get());
    if (!parts.isEmpty())
        relation->SetChildDatabase(MakeName(context, parts.join(QLatin1Char('.'))).get());
    relation->ChildFields()->Add(MakeName(context, ChildField).get());
    relation->SetKeyCardinality(KeyCardinality);
    relation->SetChildCardinality(ChildCardinality);
}

} // namespace

std::unique_ptr<TvqMetadataContainer> BuildFixtureContainer(TastContextBase *Context)
{
    auto container = std::make_unique<TvqMetadataContainer>(nullptr, Context);
    TvqMetadataContainer *c = container.get();
    c->SetWorkOffline(true);
    c->SetDefaultDatabaseName(MakeName(Context, QStringLiteral("db1")).get());
    // The order counts for lookups: dbo is tried before Sales. Sales is made case sensitive to
    // match the quoted schema of the orders table.
    c->DefaultSchemas()->AddItem()->Assign(MakeIdent(Context, QStringLiteral("dbo")).get());
    c->DefaultSchemas()->AddItem()->Assign(MakeIdent(Context, QStringLiteral("Sales"), true).get());
    c->CustomAggregateFunctions()->Add(MakeName(Context, QStringLiteral("median")).get());
    c->CustomAggregateFunctions()->Add(MakeName(Context, QStringLiteral("db1.stats.\"Mode\"")).get());

    auto *customers = AddObject<TvqMetadataTable>(c, QStringLiteral("db1.dbo.customers"));
    customers->SetShortDescription(QStringLiteral("People who buy"));
    // The text holds a line break, an ampersand, angle brackets and both kinds of quotes, which
    // are the characters that need care when written as XML.
    customers->SetLongDescription(QStringLiteral("Line one\r\nLine two & <three> \"quoted\" 'single'"));
    TvqMetadataField *id = AddField(customers, QStringLiteral("id"), ftInteger);
    id->SetPrimaryKey(true);
    id->SetNullable(false);
    id->SetFieldTypeName(QStringLiteral("int"));
    TvqMetadataField *name = AddField(customers, QStringLiteral("name"), ftWideString);
    name->SetFieldTypeName(QStringLiteral("nvarchar"));
    name->SetSize(100);
    name->SetAltName(QStringLiteral("Customer \"name\"\nsecond line"));
    name->SetAltNameCaseSensitive(true);
    name->SetShortDescription(QStringLiteral("Full name"));
    name->SetLongDescription(QStringLiteral("Given name and family name"));
    TvqMetadataField *balance = AddField(customers, QStringLiteral("balance"), ftBCD);
    balance->SetPrecision(12);
    balance->SetScale(2);
    balance->SetReadOnly(true);
    AddField(customers, QStringLiteral("\"Région\""), ftFixedChar)->SetSize(2);

    auto *orders = AddObject<TvqMetadataTable>(c, QStringLiteral("db1.\"Sales\".orders"));
    AddField(orders, QStringLiteral("id"), ftLargeint)->SetPrimaryKey(true);
    AddField(orders, QStringLiteral("customer_id"), ftInteger);
    AddField(orders, QStringLiteral("placed"), ftDateTime);
    // orders.customer_id references customers.id: many orders to one customer.
    AddRelation(orders, true, QStringLiteral("customer_id"), QStringLiteral("db1.dbo.customers"),
                QStringLiteral("id"), rcMany, rcOne);
    // The same link stored on the referenced side, one to many.
    AddRelation(customers, false, QStringLiteral("id"), QStringLiteral("db1.\"Sales\".orders"),
                QStringLiteral("customer_id"), rcOne, rcMany);
    // A link whose cardinalities the server did not tell.
    AddRelation(orders, false, QStringLiteral("id"), QStringLiteral("audit"), QStringLiteral("order_id"),
                rcUnknown, rcUnknown);

    // The relation above already names audit, although the table is added only here. The relation
    // holds its child by name, so the order of creation does not matter.
    auto *audit = AddObject<TvqMetadataTable>(c, QStringLiteral("audit"));
    audit->SetSystem(true);
    AddField(audit, QStringLiteral("order_id"), ftLargeint);

    // Keep this the only view, since the filter test expects excluding views to remove exactly one
    // object.
    auto *view = AddObject<TvqMetadataView>(c, QStringLiteral("dbo.v_orders"));
    view->SetAltName(QStringLiteral("Orders view"));
    view->SetVisible(false);

    auto *procedure = AddObject<TvqMetadataProcedure>(c, QStringLiteral("db1.dbo.get_orders"));
    AddField(procedure, QStringLiteral("order_id"), ftLargeint);
    procedure->Parameters()->AddParameter()->SetName(MakeIdent(Context, QStringLiteral("customer")).get());

    // The synonym has its own name and stands for db2.dbo.customers, reached over the two-part
    // link remote.link.
    auto *synonym = AddObject<TvqMetadataSynonym>(c, QStringLiteral("dbo.remote_customers"));
    synonym->SetDBLink(MakeName(Context, QStringLiteral("remote.link")).get());
    synonym->SetRefDatabase(MakeName(Context, QStringLiteral("db2")).get());
    synonym->SetRefSchema(MakeIdent(Context, QStringLiteral("dbo")).get());
    synonym->SetRefName(MakeIdent(Context, QStringLiteral("customers")).get());

    auto *mixed = AddObject<TvqMetadataTable>(c, QStringLiteral("\"MixedCase\""));
    AddField(mixed, QStringLiteral("\"Key\""), ftGuid);
    // A quoted name with a line break: written as a character reference inside the attribute.
    AddField(mixed, QStringLiteral("\"two\nlines\""), ftMemo);
    return container;
}

QString DataFilePath(const QString &Name)
{
    // The environment variable comes first and the directory compiled in is the fallback, so tests
    // can run against a source tree in another place without a rebuild.
    return qEnvironmentVariable("LUMORA_SOURCE_DIR", QStringLiteral(LUMORA_TEST_SOURCE_DIR)) +
           QStringLiteral("/tests/sqlcore/metadata/data/") + Name;
}

QString ReadDataFile(const QString &Name)
{
    QFile file(DataFilePath(Name));
    // A file that cannot be opened gives a null string and no error, so a caller sees a wrong name
    // only as missing text.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
