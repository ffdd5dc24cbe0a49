// sql_corpus: reads statements separated by lines holding only ";", parses each with a dialect through
// the public parse entries of an SQL context, writes it back with the default SQL builder and prints
// one JSON line per statement ("i" is the statement's place in the file, blank ones counted), then a
// summary:
//
//     {"i":1,"ok":true,"sql":"Select a From t","error":"","line":0,"col":0}
//     accepted 1 of 1; round-trip stable 1 of 1
//
// A statement is round-trip stable when its regenerated text parses and writes back unchanged.
// --builder sends each statement through a headless query builder instead (SetSQL, then GetSQL, sleep
// mode off, no server asked for fields): "sql" is the builder's text, and stable means a fresh builder given
// that text returns it unchanged; a statement the builder cannot load is reported like a parse error.
// --reuse keeps one builder for every statement and pass instead of one per statement, as a query window
// does (a statement that writes what the builder holds leaves it as it is, so a file of one statement
// repeated measures nothing after its first load).
// --check makes the checks of the SQL fuzz target on each accepted statement (its text written by the
// default and the piped builder parses into a tree that says the same and is written back unchanged):
// a statement that fails them gets a "finding" field, and the summary counts those kept.
// --repeat K runs the parse + regenerate pass K times more (single thread) and prints MB/s, statements/s
// and the time a statement takes.
// --metadata FILE gives every builder the metadata of an XML file (with --builder only): the statements
// then name tables and columns the builder knows.
#include "BuilderChecks.h"
#include "SqlChecks.h"
#include "builder/model/vqQueryBuilder.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <vector>

namespace {

enum class Entry { Select, Expression, Condition };

struct Outcome
{
    bool Ok = false;
    QString Sql;
    QString Error;
    int Line = 0;
    int Column = 0;
};

QString JsonString(const QString &Text)
{
    QString out;
    out.reserve(Text.size() + 2);
    out += u'"';
    for (QChar c : Text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

// Runs Work (which fills the outcome's text and success), turning any error into the outcome's error.
template <class F> Outcome Guarded(F &&Work)
{
    Outcome o;
    try {
        Work(o);
    } catch (const EvqSQLError &e) {
        o.Error = e.Message();
        o.Line = e.TokenLine();
        o.Column = e.TokenColumn();
    } catch (const Exception &e) {
        o.Error = e.Message();
    } catch (const std::exception &e) {
        o.Error = QString::fromUtf8(e.what());
    }
    return o;
}

// Parses and writes back one statement.
Outcome Run(TvqBaseSQLContext &Context, Entry Kind, const QString &Text)
{
    return Guarded([&](Outcome &o) {
        std::unique_ptr<TastNode> node;
        switch (Kind) {
        case Entry::Select:
            node = Context.ParseSelectStatement(Text);
            break;
        case Entry::Expression:
            node = Context.ParseExpression(Text);
            if (!node)
                o.Error = QStringLiteral("Invalid expression.");
            break;
        case Entry::Condition:
            node = Context.ParseSearchCondition(Text);
            if (!node)
                o.Error = QStringLiteral("Invalid search condition.");
            break;
        }
        if (node) {
            o.Sql = node->GetSQL(Context.DefaultSQLBuilder());
            o.Ok = true;
        }
    });
}

// The metadata XML every builder is given (--metadata), or empty.
QString GMetadataXML;

std::unique_ptr<TvqQueryBuilder> MakeBuilder(TvqBaseSyntaxProvider *Provider)
{
    std::unique_ptr<TvqQueryBuilder> builder = NewBuilder(Provider);
    if (!GMetadataXML.isEmpty())
        builder->MetadataContainer()->LoadFromXML(GMetadataXML);
    return builder;
}

// Loads one statement into Kept (a fresh builder when null) and reads its SQL back.
Outcome RunBuilder(TvqBaseSyntaxProvider *Provider, TvqQueryBuilder *Kept, const QString &Text)
{
    return Guarded([&](Outcome &o) {
        std::unique_ptr<TvqQueryBuilder> fresh;
        TvqQueryBuilder *builder = Kept;
        if (!builder) {
            fresh = MakeBuilder(Provider);
            builder = fresh.get();
        }
        builder->SetSQL(Text);
        o.Sql = builder->GetSQL();
        o.Ok = true;
    });
}

// One statement of the file: its number (1 for the text before the first separator line) and text.
struct Statement
{
    int Number = 0;
    QString Text;
};

// The statements between separator lines, numbered by their place in the file; blank ones keep their
// number but are left out. Line breaks inside a statement stay as written (CR LF included), so a
// literal that spans lines reaches the parser byte for byte; only the break that ends the statement's
// last line before its separator is not part of it.
std::vector<Statement> SplitStatements(const QString &Text)
{
    std::vector<Statement> statements;
    int number = 1;
    qsizetype start = 0;
    auto flush = [&](qsizetype End) {
        // The end is found before the copy, which a chop would make again, twice as large.
        if (End > start && Text[End - 1] == u'\n')
            --End;
        if (End > start && Text[End - 1] == u'\r')
            --End;
        const QString s = Text.mid(start, End - start);
        if (!s.trimmed().isEmpty())
            statements.push_back({number, s});
        ++number;
    };
    qsizetype lineStart = 0;
    while (lineStart <= Text.size()) {
        qsizetype lineEnd = Text.indexOf(u'\n', lineStart);
        const qsizetype next = lineEnd < 0 ? Text.size() + 1 : lineEnd + 1;
        if (lineEnd < 0)
            lineEnd = Text.size();
        if (QStringView(Text).mid(lineStart, lineEnd - lineStart).trimmed() == u";") {
            flush(lineStart);
            start = next;
        }
        lineStart = next;
    }
    if (start < Text.size())
        flush(Text.size());
    return statements;
}

void PrintUsage(std::FILE *Out)
{
    std::fprintf(
        Out,
        "usage: sql_corpus [--dialect NAME] [--entry select|expression|condition] [--builder] "
        "[--reuse] [--check] [--repeat K] [--metadata XML] FILE\ndialects (aliases in brackets): %s\n",
        qPrintable(SyntaxProviderNamesHelp()));
}

int Usage(const char *Message)
{
    std::fprintf(stderr, "%s\n", Message);
    PrintUsage(stderr);
    return 2;
}

// The timed passes, apart and never inlined, so that callgrind can count them alone
// (--toggle-collect=*RepeatPasses*): a statement's first parse also compiles the replay programs of the rules
// it reaches, a one-time cost that must not count as the statement's own.
template <typename TRun>
[[gnu::noinline]] void RepeatPasses(const std::vector<Statement> &Statements, int Repeat, const TRun &Run)
{
    for (int r = 0; r < Repeat; ++r)
        for (const Statement &s : Statements)
            Run(s.Text);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RegisterSyntaxProviders();
    QString dialect = QStringLiteral("universal");
    QString file;
    Entry entry = Entry::Select;
    int repeat = 0;
    QString metadata;
    bool viaBuilder = false;
    bool reuse = false;
    bool check = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"--help" || a == u"-h") {
            PrintUsage(stdout);
            return 0;
        }
        if ((a == u"--dialect" || a == u"--entry" || a == u"--repeat" || a == u"--metadata") &&
            i + 1 >= args.size())
            return Usage("missing value");
        if (a == u"--builder") {
            viaBuilder = true;
        } else if (a == u"--reuse") {
            reuse = true;
        } else if (a == u"--check") {
            check = true;
        } else if (a == u"--dialect") {
            dialect = args[++i];
        } else if (a == u"--metadata") {
            metadata = args[++i];
        } else if (a == u"--entry") {
            const QString e = args[++i];
            if (e == u"select")
                entry = Entry::Select;
            else if (e == u"expression")
                entry = Entry::Expression;
            else if (e == u"condition")
                entry = Entry::Condition;
            else
                return Usage("unknown entry");
        } else if (a == u"--repeat") {
            bool ok = false;
            repeat = args[++i].toInt(&ok);
            if (!ok || repeat < 0)
                return Usage("bad repeat count");
        } else if (file.isEmpty()) {
            file = a;
        } else {
            return Usage("one file only");
        }
    }
    if (file.isEmpty())
        return Usage("no file");
    std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
    if (!provider) {
        std::fprintf(stderr, "unknown dialect %s; known (aliases in brackets): %s\n", qPrintable(dialect),
                     qPrintable(SyntaxProviderNamesHelp()));
        return 2;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(file), qPrintable(in.errorString()));
        return 2;
    }
    const std::vector<Statement> statements = SplitStatements(QString::fromUtf8(in.readAll()));

    TvqBaseSQLContext context;
    context.SetSyntaxProvider(provider.get());
    if (viaBuilder && entry != Entry::Select)
        return Usage("--builder reads whole statements only");
    if (viaBuilder && check)
        return Usage("--check reads statements with the parser alone");
    if (reuse && !viaBuilder)
        return Usage("--reuse keeps a builder: with --builder only");
    if (!metadata.isEmpty()) {
        if (!viaBuilder)
            return Usage("--metadata is given to builders: with --builder only");
        QFile xml(metadata);
        if (!xml.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(metadata), qPrintable(xml.errorString()));
            return 2;
        }
        GMetadataXML = QString::fromUtf8(xml.readAll());
    }
    const std::unique_ptr<TvqQueryBuilder> reused = reuse ? MakeBuilder(provider.get()) : nullptr;
    auto run = [&](const QString &Text) {
        return viaBuilder ? RunBuilder(provider.get(), reused.get(), Text) : Run(context, entry, Text);
    };
    QTextStream out(stdout);
    int accepted = 0;
    int stable = 0;
    int kept = 0;
    for (const Statement &statement : statements) {
        const Outcome o = run(statement.Text);
        out << "{\"i\":" << statement.Number << ",\"ok\":" << (o.Ok ? "true" : "false")
            << ",\"sql\":" << JsonString(o.Sql) << ",\"error\":" << JsonString(o.Error)
            << ",\"line\":" << o.Line << ",\"col\":" << o.Column;
        if (check && o.Ok) {
            const TSqlFuzzFinding finding = CheckSqlText(context, TSqlFuzzEntry(int(entry)), statement.Text);
            if (finding.Found())
                out << ",\"finding\":"
                    << JsonString(finding.What + u'\n' + finding.First + u'\n' + finding.Second);
            else
                ++kept;
        }
        out << "}\n";
        // The line goes out before the round trip, so that a big statement's escaped text is not held in the
        // stream's buffer while its output is parsed again: the peak memory measured is the parser's.
        out.flush();
        if (!o.Ok)
            continue;
        ++accepted;
        const Outcome again = run(o.Sql);
        if (again.Ok && again.Sql == o.Sql)
            ++stable;
    }
    out << "accepted " << accepted << " of " << qsizetype(statements.size()) << "; round-trip stable "
        << stable << " of " << accepted;
    if (check)
        out << "; meaning kept " << kept << " of " << accepted;
    out << "\n";

    if (repeat > 0) {
        qint64 bytes = 0;
        for (const Statement &s : statements)
            bytes += s.Text.toUtf8().size();
        QElapsedTimer timer;
        timer.start();
        RepeatPasses(statements, repeat, run);
        const double seconds = std::max(timer.nsecsElapsed(), qint64(1)) / 1e9;
        const double perPass = double(statements.size()) * repeat;
        out << QString::asprintf(
            "%.2f MB/s, %.0f statements/s, %.4f ms a statement (%d passes over %lld bytes, single thread)\n",
            double(bytes) * repeat / seconds / 1e6, perPass / seconds, seconds * 1e3 / std::max(perPass, 1.0),
            repeat, static_cast<long long>(bytes));
    }
    return 0;
}
