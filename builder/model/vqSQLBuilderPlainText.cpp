/*
 * Supplies the base component with a piped SQL builder and forwards two layout settings to it,
 * keeping no copy here.
 */
#include "builder/model/vqSQLBuilderPlainText.h"

#include "sqlcore/ast/vqSQLBuilderPiped.h"

TvqSQLBuilderPlainText::TvqSQLBuilderPlainText()
{
    // Run from this constructor because a virtual call made in the base constructor would not
    // reach this class's CreateSQLBuilder.
    Init();
}

std::unique_ptr<TSQLBuilder> TvqSQLBuilderPlainText::CreateSQLBuilder()
{
    return std::make_unique<TSQLBuilderPiped>();
}

// The cast is unchecked: it relies on CreateSQLBuilder making a TSQLBuilderPiped, so change both
// together.
TSQLBuilderPiped *TvqSQLBuilderPlainText::Piped() const
{
    return static_cast<TSQLBuilderPiped *>(SQLBuilder());
}

bool TvqSQLBuilderPlainText::DynamicIndents() const
{
    return Piped()->DynamicIndents();
}

void TvqSQLBuilderPlainText::SetDynamicIndents(bool Value)
{
    Piped()->SetDynamicIndents(Value);
}

bool TvqSQLBuilderPlainText::DynamicRightMargin() const
{
    return Piped()->DynamicRightMargin();
}

void TvqSQLBuilderPlainText::SetDynamicRightMargin(bool Value)
{
    Piped()->SetDynamicRightMargin(Value);
}
