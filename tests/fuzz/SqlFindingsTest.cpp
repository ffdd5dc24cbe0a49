#include "CorpusFile.h"
#include "SqlChecks.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <gtest/gtest.h>

// Every mended finding of fuzz_sql reads soundly in every dialect: refused with an error inside the
// text, or parsed and written back stably by both SQL builders.
TEST(FuzzFindings, SqlFindingsReadSoundlyInEveryDialect)
{
    RegisterSyntaxProviders();
    const std::vector<CorpusEntry> entries = ReadCorpus(QStringLiteral("fuzz_findings.txt"));
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        TvqBaseSQLContext context;
        context.SetSyntaxProvider(provider.get());
        for (const CorpusEntry &e : entries) {
            const auto &[start, sql] = e.Fields.front();
            const TSqlFuzzEntry entry = start == u"select"       ? TSqlFuzzEntry::Select
                                        : start == u"expression" ? TSqlFuzzEntry::Expression
                                                                 : TSqlFuzzEntry::Condition;
            ASSERT_TRUE(start == u"select" || start == u"expression" || start == u"condition")
                << e.Where.toStdString();
            const TSqlFuzzFinding finding = CheckSqlText(context, entry, sql);
            EXPECT_FALSE(finding.Found())
                << e.Where.toStdString() << " (" << dialect.toStdString()
                << "): " << finding.What.toStdString() << "\n  " << ShowEscapes(finding.First).toStdString()
                << "\n  " << ShowEscapes(finding.Second).toStdString();
        }
    }
}
