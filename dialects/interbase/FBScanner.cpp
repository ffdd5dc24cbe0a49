/*
 * Builds one scanner specification on first use, the family's token kinds first and then
 * Firebird's own settings. Each FBScanner passes that same static object to the family scanner's
 * constructor.
 */
#include "dialects/interbase/FBScanner.h"

#include "dialects/interbase/FBTokens.h"

namespace {

const TIBFamilyScannerSpec &Spec()
{
    static const TIBFamilyScannerSpec spec = [] {
        using namespace fb;
        TIBFamilyScannerSpec s;
        IB_FAMILY_SCANNER_KINDS_FROM_SCOPE(s);
        s.NamedParameters = true;
        s.HexString = kHexString;
        s.QuestionParameter = kQuestionParameter;
        s.ColonParameter = kColonParameter;
        s.AtParameter = kAtParameter;
        return s;
    }();
    return spec;
}

} // namespace

FBScanner::FBScanner() : TvqIBFamilyScanner(Spec()) {}
