/*
 * Fills one table of scanner settings (start states, one-character tokens, keyword hooks) that
 * each SQL89Scanner hands to its generic base class.
 */
#include "dialects/generic/SQL89Scanner.h"

#include "dialects/generic/SQL89Tokens.h"

using namespace sql89;

namespace {

// Names may also hold and start with "$"; "#", "@", brackets and back quotes begin no token; "e" begins
// a plain name (there is no END-EXEC).
struct SQL89Spec : TvqGenericScannerSpec
{
    SQL89Spec()
    {
        SetUsualIdentChars();
        SetIdentChar('$');
        SetUsualStartStates();
        // Set after SetUsualStartStates, as are the invalid characters below, so that these
        // entries win over the usual ones.
        AsciiStates[int('e')] = gsIdent;
        const struct
        {
            char Char;
            int32_t Kind;
        } single[] = {{'%', kPercent},  {'(', kLParen}, {')', kRParen},    {'*', kStar},
                      {'+', kPlus},     {',', kComma},  {';', kSemicolon}, {'=', kEq},
                      {'?', kQuestion}, {':', kColon},  {'-', kMinus},     {'/', kSlash}};
        for (const auto &e : single)
            SetOneChar(e.Char, e.Kind);
        for (char c : {'#', '&', '@', '[', '\\', ']', '^', '`', '}'})
            AsciiStates[int(c)] = gsInvalid;
        // The sql89:: prefix is needed: inside the constructor the bare name means the member
        // being set.
        LookupKeyword = sql89::LookupKeyword;
        KeywordCount = sql89::KeywordCount;
        KeywordText = sql89::KeywordText;
        // Word i gets kind FirstHyphenatedKind + i, so ROW-COUNT at index 40 becomes 78 + 40 =
        // 118.
        HyphenatedWords = kDescriptorWords;
        HyphenatedWordCount = kLastDescriptor - kFirstDescriptor + 1;
        FirstHyphenatedKind = kFirstDescriptor;
        GENERIC_SCANNER_KINDS_FROM_SCOPE(*this);
    }
};

} // namespace

SQL89Scanner::SQL89Scanner()
    : TvqGenericScanner([]() -> const TvqGenericScannerSpec & {
          static const SQL89Spec spec;
          return spec;
      }())
{
}
