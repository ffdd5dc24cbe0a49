// The two tree rewrites of the provider base that dialects use to page a query.
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QSet>

namespace {

// The alias names handed out so far, kept upper-cased so that two names differing only in case
// count as the same. One instance has to serve a whole select list, or its aliases could clash.
class TAliasNames
{
public:
    // Name, or Name1, Name2, ... when its upper-cased form is taken.
    QString Take(const QString &Base)
    {
        // The number goes after Base, not after the previous try: with ID and ID1 taken, "id"
        // tries id1 and then gives id2.
        QString name = Base;
        for (int n = 1; FUsed.contains(name.toUpper()); ++n)
            name = Base + QString::number(n);
        // The numbered form is recorded too, so a later column really called id1 becomes id11.
        FUsed.insert(name.toUpper());
        return name;
    }

private:
    QSet<QString> FUsed;
};

std::unique_ptr<TSQLAliasExpressionAlias> NewAlias(TastContextBase *Context, const QString &Name,
                                                   bool CaseSensitive)
{
    auto alias = std::make_unique<TSQLAliasExpressionAlias>(Context);
    alias->Name.reset(TastTokenIdentifier::CreateWithName(Context, Name, CaseSensitive));
    return alias;
}

// One aliased column item per field of Source.
void AddSourceColumns(TastContextBase *Context, TSQLFromSource *Source, TAliasNames &Names,
                      std::vector<std::unique_ptr<TSQLSelectItem>> &Items)
{
    // A group adds its members' columns depth first, in their order, and nothing of its own.
    if (auto *group = dynamic_cast<TSQLFromGroup *>(Source)) {
        for (int i = 0; i < group->GetCount(); ++i)
            AddSourceColumns(Context, group->GetItem(i), Names, Items);
        return;
    }
    // A null source or a source without a field list adds no items.
    const TvqMetadataFieldsList *fields = Source ? Source->Fields() : nullptr;
    for (int f = 0; fields && f < fields->GetCount(); ++f) {
        const TvqMetadataField *field = fields->GetField(f);
        if (!field->Name() || field->Name()->GetCount() == 0)
            continue;
        // The column's text is just the field's name; SetSource and SetMetadataField tie it to its
        // table and field.
        auto column = std::make_unique<TSQLObjectColumn>(Context);
        column->Assign(field->Name());
        column->SetSource(Source);
        column->SetMetadataField(field);
        // The alias is made from the first name part and keeps its case sensitivity; a part that
        // is not an identifier token counts as case-insensitive.
        const auto *own = dynamic_cast<const TastTokenIdentifier *>(field->Name()->GetItem(0));
        auto value = std::make_unique<TSQLExpressionColumn>(Context);
        value->Column.reset(std::move(column));
        auto item = std::make_unique<TSQLSelectItemExpression>(Context);
        item->Expression.reset(std::move(value));
        item->Alias.reset(
            NewAlias(Context, Names.Take(field->Name()->GetItem(0)->Text()), own && own->CaseSensitive()));
        Items.push_back(std::move(item));
    }
}

} // namespace

// Works in two passes over one set of names: the first gives the expression items their aliases,
// the second rebuilds the list with each asterisk replaced where it stood. With fields id and name
// in t, "t.*, a AS id" becomes t.id AS id1, t.name AS name, a AS id. Sources must be bound before
// the call, since the asterisks are expanded from them.
void TvqBaseSyntaxProvider::ExpandSelectList(TSQLSubQuerySelectExpression *SelectExpression)
{
    if (!SelectExpression || !SelectExpression->SelectItems)
        return;
    TastContextBase *context = SelectExpression->Context();
    TSQLSelectItems *items = SelectExpression->SelectItems.get();
    TAliasNames names;

    // Expression items first, in order, so that their names win over the expanded columns'.
    for (int i = 0; i < items->GetCount(); ++i) {
        auto *item = dynamic_cast<TSQLSelectItemExpression *>(items->GetItem(i));
        if (!item)
            continue;
        // Stays for an expression with neither an alias nor a one-part column: "a + 1, t.b" gets
        // Column and Column1.
        QString base = QStringLiteral("Column");
        bool caseSensitive = false;
        if (item->Alias && item->Alias->Name) {
            base = item->Alias->Name->Text();
            if (const auto *id = dynamic_cast<const TastTokenIdentifier *>(item->Alias->Name.get()))
                caseSensitive = id->CaseSensitive();
        } else if (auto *column = dynamic_cast<TSQLExpressionColumn *>(item->Expression.get());
                   column && column->Column && column->Column->GetCount() == 1) {
            base = column->Column->GetItem(0)->Text();
            if (const auto *id = dynamic_cast<const TastTokenIdentifier *>(column->Column->GetItem(0)))
                caseSensitive = id->CaseSensitive();
        }
        // The old alias is destroyed here, so its text and case flag were copied out above.
        item->Alias.reset(NewAlias(context, names.Take(base), caseSensitive));
    }

    // The new items are gathered aside while the old list is drained, so the loop ends at zero and
    // never meets its own additions.
    std::vector<std::unique_ptr<TSQLSelectItem>> result;
    while (items->GetCount() > 0) {
        std::unique_ptr<TastNode> node = items->ExtractAt(0);
        if (auto *expression = dynamic_cast<TSQLSelectItemExpression *>(node.get())) {
            // Ownership passes from node to result; an asterisk item stays in node and is freed at
            // the end of the turn.
            node.release();
            result.emplace_back(expression);
        } else if (auto *table = dynamic_cast<TSQLSelectItemAllTableColumns *>(node.get())) {
            if (table->ObjectName && table->ObjectName->Source())
                AddSourceColumns(context, table->ObjectName->Source(), names, result);
        } else if (dynamic_cast<TSQLSelectItemAllColumns *>(node.get())) {
            if (SelectExpression->From)
                AddSourceColumns(context, SelectExpression->From.get(), names, result);
        }
    }
    for (std::unique_ptr<TSQLSelectItem> &item : result)
        items->Add(std::move(item));
}

// Takes over Statement and returns null for null. "SELECT a FROM t ORDER BY t.a" becomes "SELECT *
// FROM (SELECT a FROM t) q ORDER BY q.a".
std::unique_ptr<TSQLSubSelectStatement>
TvqBaseSyntaxProvider::WrapInSubQuery(std::unique_ptr<TSQLSubSelectStatement> Statement)
{
    if (!Statement)
        return nullptr;
    TastContextBase *context = Statement->Context();
    // The order has to be taken out before Statement moves into the derived table below.
    std::unique_ptr<TSQLOrderByClause> order = Statement->OrderBy.release();
    // With several members, as in a union, a member's own ORDER BY stays inside it.
    if (!order && Statement->GetCount() == 1)
        if (auto *only = dynamic_cast<TSQLSubQuerySelectExpression *>(Statement->GetItem(0)))
            order = only->OrderBy.release();

    auto derived = std::make_unique<TSQLFromQuery>(context);
    auto alias = std::make_unique<TSQLAliasObjectAlias>(context);
    alias->Name.reset(TastTokenIdentifier::CreateWithName(context, QStringLiteral("q"), false));
    derived->Alias.reset(std::move(alias));
    derived->Statement.reset(std::move(Statement));

    if (order) {
        // Columns of the inner query are reached through the derived table now: only their own name
        // stays, qualified by the derived table's alias.
        TastNodeList columns;
        order->CollectColumnReferences(columns);
        for (TastNodeBase *node : columns)
            if (auto *column = dynamic_cast<TSQLObjectColumn *>(node)) {
                // Drops the leading qualifiers: s.t.id takes two rounds to become id.
                while (column->GetCount() > 1)
                    column->DeleteFirstPart();
                // Must come before derived is moved into the FROM clause, after which derived is
                // null; the move leaves the object at the same address, so this pointer still
                // holds.
                column->SetSource(derived.get());
            }
    }

    auto select = std::make_unique<TSQLSubQuerySelectExpression>(context);
    select->SelectItems.reset(std::make_unique<TSQLSelectItems>(context));
    select->SelectItems->Add(std::make_unique<TSQLSelectItemAllColumns>(context));
    select->From.reset(std::make_unique<TSQLFromClause>(context));
    select->From->Add(std::move(derived));
    select->OrderBy.reset(std::move(order));
    auto outer = std::make_unique<TSQLSubSelectStatement>(context);
    outer->Add(std::move(select));
    return outer;
}
