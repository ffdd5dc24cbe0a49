// tree_outputs DIALECT select|expression|condition FILE: the syntax tree of every statement of FILE (statements
// apart by a line holding ";" alone), the text written back from it and the tree and text of that text read
// again, or the error and its position. corpus_outputs.sh runs it beside sql_corpus, so that a change to the
// engine that keeps the texts but builds another tree (a bracketing the text does not show) shows too.
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "fixtures/tree_dump.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RegisterSyntaxProviders();
    const QStringList a = app.arguments();
    if (a.size() != 4) {
        std::fprintf(stderr, "usage: tree_outputs DIALECT select|expression|condition FILE\n");
        return 2;
    }
    const QString dialect = a[1], entry = a[2];
    QFile in(a[3]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(a[3]));
        return 2;
    }
    const QString all = QString::fromUtf8(in.readAll());
    auto provider = CreateSyntaxProviderByName(dialect);
    if (!provider) {
        std::fprintf(stderr, "unknown dialect %s\n", qPrintable(dialect));
        return 2;
    }
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(provider.get());
    QTextStream out(stdout);
    QStringList statements;
    QString cur;
    for (const QString &line : all.split(u'\n')) {
        if (line.trimmed() == u";") {
            statements << cur;
            cur.clear();
        } else {
            cur += line + u'\n';
        }
    }
    statements << cur;
    int i = 0;
    for (QString s : statements) {
        ++i;
        if (s.endsWith(u'\n')) s.chop(1);
        if (s.trimmed().isEmpty()) continue;
        out << "## " << i << "\n";
        for (int pass = 0; pass < 2; ++pass) {
            try {
                std::unique_ptr<TastNode> node;
                if (entry == u"select") node = context.ParseSelectStatement(s);
                else if (entry == u"expression") node = context.ParseExpression(s);
                else node = context.ParseSearchCondition(s);
                if (!node) { out << "null\n"; break; }
                out << DumpTree(node.get());
                s = node->GetSQL(context.DefaultSQLBuilder());
                out << "sql: " << s << "\n";
            } catch (const EvqSQLError &e) {
                out << "error: " << e.Message() << " " << e.TokenLine() << ":" << e.TokenColumn() << "\n";
                break;
            } catch (const Exception &e) {
                out << "exception: " << e.Message() << "\n";
                break;
            } catch (const std::exception &e) {
                out << "std: " << e.what() << "\n";
                break;
            }
        }
    }
    return 0;
}
