// lumora_fuzz_tool: what the fuzzing script needs to know about the registered dialects.
//
//     lumora_fuzz_tool dialects                  the short names of the registered dialects, one a line
//     lumora_fuzz_tool dictionary NAME           a libFuzzer dictionary of the dialect NAME
//     lumora_fuzz_tool sql-seeds DIR FILE...     seed inputs of fuzz_sql written into DIR
//     lumora_fuzz_tool statement-seeds DIR FILE...  seed inputs of fuzz_builder (select statements only, no
//                                                   entry byte) written into DIR
//
// A dictionary holds the dialect's keywords (from its scanner's keyword table, lower and upper case),
// its operators (every run of two or three punctuation characters its scanner reads as one token, and
// every single one), its comparison and set operators, quotes and built-in function names.
//
// Seeds come from the test corpora ("field: value" entries; select, expression, condition and criterion
// fields, and the scanner's sql fields as select statements) and from SQL files (statements separated
// by lines holding only ";"). Each seed starts with the byte that picks its parse entry: '0' a select
// statement, '1' an expression, '2' a search condition.
#include "CorpusFile.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {

QString DictionaryEntry(const QString &Word)
{
    QString out = QStringLiteral("\"");
    for (const char c : Word.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += u'\\' + QChar(c);
        else if (u < 0x20 || u >= 0x7f)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += QChar(c);
    }
    return out + u'"';
}

// Every punctuation character, and the runs of two or three the scanner reads as one token of the same
// text.
QStringList Operators(TvqBaseSyntaxProvider &Provider)
{
    const QString punctuation = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    std::unique_ptr<TvqBaseScanner> scanner = Provider.CreateScanner();
    QStringList found;
    for (const QChar c : punctuation)
        found << QString(c);
    // The kinds of names, strings and numbers: a run read as one of those is no operator.
    QSet<int32_t> literalKinds;
    for (const char *sample : {"a", "'a'", "\"a\"", "[a]", "`a`", "1", "1.5", "0x1F"}) {
        scanner->ScanText(QString::fromLatin1(sample));
        if (scanner->TokenCount() == 2)
            literalKinds.insert(scanner->GetToken(0)->Kind);
    }
    // One token alone, and still one token before a following word: an unclosed quote or comment
    // would swallow the word.
    auto oneToken = [&](const QString &Text) {
        scanner->ScanText(Text);
        if (scanner->TokenCount() != 2 || scanner->GetToken(0)->Text != Text ||
            literalKinds.contains(scanner->GetToken(0)->Kind))
            return false;
        scanner->ScanText(Text + QStringLiteral(" a"));
        return scanner->TokenCount() == 3 && scanner->GetToken(0)->Text == Text &&
               scanner->GetToken(1)->Text == u"a";
    };
    for (const QChar a : punctuation)
        for (const QChar b : punctuation) {
            const QString two = QString(a) + b;
            if (oneToken(two))
                found << two;
            for (const QChar c : punctuation)
                if (oneToken(two + c))
                    found << two + c;
        }
    return found;
}

int Dictionary(const QString &Name)
{
    std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(Name);
    if (!provider) {
        std::fprintf(stderr, "unknown dialect %s\n", qPrintable(Name));
        return 2;
    }
    QStringList words = provider->CreateScanner()->KeywordTexts();
    for (const QString &w : QStringList(words))
        words << w.toUpper();
    QStringList more;
    provider->GetComparisonOperators(more);
    words += more;
    provider->GetUnionOperators(more);
    words += more;
    provider->GetBuiltinFunctionNames(more);
    words += more;
    provider->GetAggregateFunctions(more);
    words += more;
    words << provider->GetQuoteBegin() << provider->GetQuoteEnd() << provider->GetNameSeparator();
    words += Operators(*provider);
    QTextStream out(stdout);
    out << "# " << Name << ": keywords, operators, quotes and function names\n";
    QSet<QString> seen;
    for (const QString &w : words)
        if (!w.isEmpty() && !seen.contains(w)) {
            seen.insert(w);
            out << DictionaryEntry(w) << "\n";
        }
    return 0;
}

char EntryByte(const QString &Field)
{
    if (Field == u"select" || Field == u"sql" || Field == u"subquery" || Field == u"from")
        return '0';
    if (Field == u"expression" || Field == u"item" || Field == u"name" || Field == u"object")
        return '1';
    if (Field == u"condition" || Field == u"criterion")
        return '2';
    return 0;
}

// The (entry byte, text) pairs of a corpus file of "field: value" entries.
QList<QPair<char, QString>> CorpusSeeds(const QString &Text, const QString &Name)
{
    QList<QPair<char, QString>> seeds;
    QStringList problems;
    for (const CorpusEntry &e : ParseCorpus(Text, Name, problems))
        for (const auto &[field, value] : e.Fields)
            if (const char entry = EntryByte(field))
                seeds.append({entry, value});
    return seeds;
}

QList<QPair<char, QString>> StatementSeeds(const QString &Text)
{
    QList<QPair<char, QString>> seeds;
    QStringList current;
    auto flush = [&]() {
        const QString s = current.join(u'\n');
        if (!s.trimmed().isEmpty())
            seeds.append({'0', s});
        current.clear();
    };
    for (QString line : Text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed() == u";")
            flush();
        else
            current << line;
    }
    flush();
    return seeds;
}

// Statements is set for fuzz_builder: select statements only, written without their entry byte.
int SqlSeeds(const QString &Dir, const QStringList &Files, bool Statements)
{
    if (!QDir().mkpath(Dir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(Dir));
        return 2;
    }
    int written = 0;
    for (const QString &path : Files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 2;
        }
        const QString text = QString::fromUtf8(file.readAll());
        const auto seeds =
            path.endsWith(QStringLiteral(".sql")) ? StatementSeeds(text) : CorpusSeeds(text, path);
        for (const auto &[entry, sql] : seeds) {
            if (Statements && entry != '0')
                continue;
            const QByteArray bytes = Statements ? sql.toUtf8() : QByteArray(1, entry) + sql.toUtf8();
            const QString name =
                QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
            QFile out(Dir + u'/' + name);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
                return 2;
            }
            ++written;
        }
    }
    std::fprintf(stderr, "%d seeds in %s\n", written, qPrintable(Dir));
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: lumora_fuzz_tool dialects | dictionary NAME | sql-seeds DIR FILE... | "
                         "statement-seeds DIR FILE...\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    RegisterSyntaxProviders();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() == 1 && args[0] == u"dialects") {
        for (const QString &name : SyntaxProviderShortNames())
            std::printf("%s\n", qPrintable(name));
        return 0;
    }
    if (args.size() == 2 && args[0] == u"dictionary")
        return Dictionary(args[1]);
    if (args.size() >= 3 && args[0] == u"sql-seeds")
        return SqlSeeds(args[1], args.mid(2), false);
    if (args.size() >= 3 && args[0] == u"statement-seeds")
        return SqlSeeds(args[1], args.mid(2), true);
    return Usage();
}
