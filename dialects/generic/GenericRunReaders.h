// Readers of the runs of fixed events (GenericReplayRuns.h) that several tree builders take in the same
// order. The builders share no base class: a reader is a template over the builder and calls the members
// each of them has by the same name (R, C, G, W, OperandPrimary ...); what a builder reads its own way is
// a callable it passes. A builder that uses them names TRunReaders its friend.
//
// A reader reaches the builder's members through it, as the builder's own code does: members passed as
// arguments would be loaded before the reader's first call and held across all of them. Each is called
// from one place, where the compiler inlines it. SelectItem is not forced to be: a body inlined by force
// gets none of its own small calls (unique_ptr's) inlined early, and they are then inlined late, from
// the budget the file's other functions need.
#pragma once

#include "dialects/generic/GenericTreeSupport.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqGrammarParser.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

class TastNode;

struct TRunReaders
{
    // A select item after its run ItemDown (PutSelectItemRuns): the operand's primary; then the way up
    // with no alias and the item's end (ItemUp), the commonest, or the way up to AS, AS and the alias name
    // AsAliasName reads; else the levels above the primary (none where the run Up follows it, else UpFrom
    // reads them and updates the operand in place) and the alias the item's own rule reads. Up names the
    // member of the builder's runs W that is the way up from the primary to the expression's end.
    // InlineItem: the grammar's select item is an inline rule, which leaves no end to read.
    template <auto Up, bool InlineItem = false, class TBuilder, class TUpFrom, class TAsAliasName>
    static std::unique_ptr<TastNode> SelectItem(TBuilder &B, TUpFrom UpFrom, TAsAliasName AsAliasName)
    {
        auto item = std::make_unique<TSQLSelectItemExpression>(B.C);
        std::unique_ptr<TSQLExpressionItem> e = B.OperandPrimary();
        if (B.R.TakeWords(B.W.ItemUp)) [[likely]] {
            item->Expression.reset(std::move(e));
            return item;
        }
        if (B.R.TakeWords(B.W.ItemUpAs)) {
            item->Expression.reset(std::move(e));
            B.R.Skip();
            auto alias = std::make_unique<TSQLAliasExpressionAlias>(B.C);
            alias->AsWritten = true;
            AsAliasName(*alias);
            item->Alias.reset(std::move(alias));
            if constexpr (!InlineItem)
                B.R.Leave(B.G.SelectItem);
            return item;
        }
        if (!B.R.TakeWords(B.W.*Up))
            UpFrom(e);
        item->Expression.reset(std::move(e));
        B.ItemAlias(*item);
        return item;
    }

    // A FROM source after its run TableDown, a table of one plain name at the run's last token; then the
    // way up with no alias (TableUp), the commonest, or the levels of the name left one by one (NameRule
    // names the grammar's rule between the identifier and the source) and the alias the source reads.
    // Forced inline: left to the compiler, it stays out of line in builders whose files have spent their
    // inlining budget (MySQL's and SQLite's, about 1 k a pass each).
    template <auto NameRule, class TBuilder>
    [[gnu::always_inline]] static std::unique_ptr<TSQLFromObject> PlainTable(TBuilder &B)
    {
        auto object = std::make_unique<TSQLFromObject>(B.C);
        auto name = std::make_unique<TSQLDatabaseObject>(B.C);
        name->Add(PlainIdentifier(B.FSQLContext, B.R.Token()->Text));
        object->ObjectName.reset(std::move(name));
        if (B.R.TakeWords(B.W.TableUp)) [[likely]]
            return object;
        B.R.Leave(B.G.Identifier);
        B.R.Leave(B.G.*NameRule);
        if (B.R.Decision() == 1)
            object->Alias.reset(B.ObjectAlias());
        B.R.Leave(B.G.FromSource);
        return object;
    }
};
