/*
 * Supplies the shared family scanner with InterBase's token kinds, in one table built on first use
 * and then shared by every IBScanner.
 */
#include "dialects/interbase/IBScanner.h"

#include "dialects/interbase/IBTokens.h"

namespace {

const TIBFamilyScannerSpec &Spec()
{
    static const TIBFamilyScannerSpec spec = [] {
        using namespace ib;
        TIBFamilyScannerSpec s;
        IB_FAMILY_SCANNER_KINDS_FROM_SCOPE(s);
        s.Question = kQuestion;
        s.Colon = kColon;
        return s;
    }();
    return spec;
}

} // namespace

IBScanner::IBScanner() : TvqIBFamilyScanner(Spec()) {}
