// Tree building for Firebird's own alternatives of the predicates, primaries and constants, and its calls.
#include "dialects/interbase/FBTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

// Maps the decision numbers recorded for Firebird's grammar onto the forms the InterBase family
// builder shares, and builds what has no shared form. Predicates, primaries and constants are
// described by tables whose row order is the numbering of the alternatives, so grammar and tables
// must change together. Primaries that map to Other are left to OtherPrimary, which picks a
// special function or a parameter. The replay R moves on with each read, so reads must stay in the
// recorded order.
IBFamilyTreeBuilder::TPredicateForm FBTreeBuilder::PredicateFormOf(int Decision) const
{
    static const TPredicateForm forms[] = {
        TPredicateForm::TrueFalse, TPredicateForm::Comparison, TPredicateForm::IsNullOrDistinctFrom,
        TPredicateForm::Like,      TPredicateForm::SimilarTo,  TPredicateForm::Between,
        TPredicateForm::In,        TPredicateForm::Containing, TPredicateForm::Starting};
    // The index is not checked here: Decision must be 0 to 8, one for each row.
    return forms[Decision];
}

IBFamilyTreeBuilder::TPrimaryForm FBTreeBuilder::PrimaryFormOf(int Decision) const
{
    static const TPrimaryForm forms[] = {
        TPrimaryForm::Brackets, TPrimaryForm::Constant, TPrimaryForm::Column,
        TPrimaryForm::Call,     TPrimaryForm::SubQuery, TPrimaryForm::Case,
        TPrimaryForm::Cast,     TPrimaryForm::Other,    TPrimaryForm::Extract};
    // Rows 0 to 8 answer directly and a higher number falls back to Other: 8 gives Extract, while
    // 9 (SUBSTRING) is past the table and gives Other. Row 7 holds Other explicitly, for IIF.
    return Decision < static_cast<int>(std::size(forms)) ? forms[Decision] : TPrimaryForm::Other;
}

const IBFamilyTreeBuilder::TConstant *FBTreeBuilder::ConstantForms() const
{
    using enum TConstantForm;
    // Rows stand in decision order, with repeated Number rows kept so that later ones do not
    // shift. The caller gets a bare pointer without a length, so a new constant alternative needs
    // its row here.
    static const TConstant forms[] = {{Number, nullptr},
                                      {Number, nullptr},
                                      {Keyword, "Null"},
                                      {String, nullptr},
                                      {Number, nullptr},
                                      {Keyword, "User"},
                                      {Keyword, "RDB$DB_Key"},
                                      {TypedString, "Time"},
                                      {TypedString, "Date"},
                                      {TypedString, "TimeStamp"},
                                      {Keyword, "Current_Date"},
                                      {Keyword, "Current_Time"},
                                      {Keyword, "Current_TimeStamp"},
                                      {Keyword, "Current_Connection"},
                                      {Keyword, "Current_Role"},
                                      {Keyword, "Current_User"},
                                      {Keyword, "Current_Transaction"}};
    return forms;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::OtherPrimary(int Decision)
{
    // There is no case 8, because PrimaryFormOf sends that number to Extract.
    switch (Decision) {
    case 7:
        return Iif();
    case 9:
        return Substring();
    case 10:
        return DateAdd();
    case 11:
        return DateDiff();
    case 12:
        return Overlay();
    case 13:
        return Position();
    case 14:
        return Trim();
    default: {
        // The scanner reads the sign and the name as one token; the name is kept exactly as written.
        const QString text = R.TokenText();
        auto parameter = std::make_unique<TSQLExpressionParameter>(C);
        parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, text.left(1)));
        // For ":id" the prefix is ":" and the name "id"; a lone "?" leaves Name unset.
        if (text.size() > 1)
            parameter->Name.reset(TastToken::CreateWithText<TastTokenNumber>(C, text.mid(1)));
        return parameter;
    }
    }
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::FunctionCall()
{
    std::unique_ptr<TSQLQualifiedName> name;
    // Two separate reads: the first tells a keyword name from an ordinary one, the second, inside
    // the branch, tells Left from Right. Folding them into one would leave a decision unread and
    // shift all that follow.
    if (R.Decision() == 0) {
        name = std::make_unique<TSQLQualifiedName>(C);
        name->AddBuiltin(StaticText(R.Decision() == 0 ? "Left" : "Right"));
        R.Skip();
    } else {
        name = QualifiedName();
    }
    std::unique_ptr<TSQLExpressionItem> result = CallAfterName(std::move(name));
    return result;
}
