/*
 * Turns catalog rows of one SQL Server table into script text, and supplies the statements that
 * fetch those rows. The caller runs the statements in list order, hands the results in that same
 * order to tableScriptCatalog, and passes the filled catalog to tableScript; the order is the only
 * link between a result and its meaning. The small helpers read cells by field name and build
 * column-aligned fragments, with blanks doing the alignment. The script grows in one string:
 * columns, then constraints, then the closing parenthesis, then what can only follow the table,
 * such as plain indexes, rules, triggers and extended properties.
 */
#include "app/TableScript.h"

#include <algorithm>

namespace {

// Used for the breaks written here. Definitions taken from the catalog, such as trigger bodies,
// keep whatever line breaks they hold.
const QString CRLF = QStringLiteral("\r\n");

// Blank fill. A name or type longer than its column gets no fill rather than blanking the script.
QString pad(qsizetype width)
{
    return width > 0 ? QString(width, QLatin1Char(' ')) : QString();
}

// A field name the table lacks gives an invalid QVariant instead of an error. The readers below
// turn that into an empty string, 0 or false, so a misspelled name shows up only as a gap in the
// script.
QVariant field(const dac::MemoryTable &table, int row, const char *name)
{
    const int column = table.fieldIndex(QString::fromLatin1(name));
    return column < 0 ? QVariant() : table.value(row, column);
}

QString text(const dac::MemoryTable &table, int row, const char *name)
{
    return field(table, row, name).toString();
}

// NULL, a missing field and text that is no number all come back as 0, so a caller can't tell them
// from a real zero.
qint64 number(const dac::MemoryTable &table, int row, const char *name)
{
    return field(table, row, name).toLongLong();
}

// A bit column may arrive as a bool or as a number; for a number, anything but 0 counts as set.
// NULL reads as false.
bool flag(const dac::MemoryTable &table, int row, const char *name)
{
    const QVariant v = field(table, row, name);
    return v.typeId() == QMetaType::Bool ? v.toBool() : v.toLongLong() != 0;
}

// Both texts are nine characters wide, so whatever follows them stays aligned.
QString nullPart(const dac::MemoryTable &columns, int row)
{
    return flag(columns, row, "is_nullable") ? QStringLiteral("     NULL") : QStringLiteral(" NOT NULL");
}

// The blank fill is as wide as the commonest clause: " IDENTITY(1,1)" has 14 characters. A longer
// seed or increment pushes the rest of its line to the right. A NULL seed or increment is written
// as 1.
QString identityPart(const dac::MemoryTable &columns, int row)
{
    if (!flag(columns, row, "is_identity"))
        return pad(14);
    const QVariant seed = field(columns, row, "seed_value");
    const QVariant increment = field(columns, row, "increment_value");
    return QStringLiteral(" IDENTITY(") + (seed.isNull() ? QStringLiteral("1") : seed.toString()) +
           QLatin1Char(',') + (increment.isNull() ? QStringLiteral("1") : increment.toString()) +
           QLatin1Char(')');
}

QString collatePart(const dac::MemoryTable &columns, int row)
{
    const QString collation = text(columns, row, "collation_name");
    return collation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + collation;
}

// Returns what follows the type name, which the caller has already written. The fills depend on
// the name's length L so that NULL or NOT NULL starts 32 characters after the start of the type in
// each branch, unless a collation or an overlong part comes before it. A new branch has to add up
// to the same 32.
QString typePart(const dac::MemoryTable &columns, int row)
{
    const QString type = text(columns, row, "type_name").toLower();
    const qsizetype L = type.size();
    const QString precision = QString::number(number(columns, row, "precision"));
    if (type == QLatin1String("decimal") || type == QLatin1String("numeric")) {
        // For decimal(10,2), ps is "10,2": 7 for the name, 1 for the parenthesis, 4 for ps, 2 for
        // ") ", 2 and 2 of fill and 14 for the identity part make 32.
        const QString ps = precision + QLatin1Char(',') + QString::number(number(columns, row, "scale"));
        return QLatin1Char('(') + ps + QStringLiteral(") ") + pad(6 - ps.size()) + pad(2) +
               identityPart(columns, row) + nullPart(columns, row);
    }
    if (type == QLatin1String("float") || type == QLatin1String("real")) {
        // FLOAT without a precision already means 53, so none is written. The fill of 11 - 2 = 9
        // takes the room that "(", the digits, ") " and their fill use in the branch below.
        if (number(columns, row, "precision") == 53)
            return pad(11 - precision.size()) + pad(7) + pad(16 - L) + nullPart(columns, row);
        return QLatin1Char('(') + precision + QStringLiteral(") ") + pad(6 - precision.size()) + pad(7) +
               pad(16 - L) + nullPart(columns, row);
    }
    if (type == QLatin1String("char") || type == QLatin1String("varchar") || type == QLatin1String("nchar") ||
        type == QLatin1String("nvarchar")) {
        const qint64 bytes = number(columns, row, "max_length");
        // A length of -1 marks a (max) type. It must be caught before the halving below, where -1
        // / 2 would give a length of 0.
        if (bytes == -1)
            return QStringLiteral("(max)") + pad(4) + pad(7) + pad(16 - L) + collatePart(columns, row) +
                   nullPart(columns, row);
        // The catalog keeps lengths in bytes; an nchar or nvarchar is declared in characters.
        const bool wide = type.startsWith(QLatin1Char('n'));
        // An nvarchar with max_length 100 is written as (50), a varchar with the same value as
        // (100).
        const QString length = QString::number(wide ? bytes / 2 : bytes);
        return QLatin1Char('(') + length + QStringLiteral(") ") + pad(6 - length.size()) + pad(7) +
               pad(16 - L) + collatePart(columns, row) + nullPart(columns, row);
    }
    // These types get blanks where the identity clause would stand: for datetime, 8 + 10 + 14 is
    // again 32.
    if (type == QLatin1String("datetime") || type == QLatin1String("money") ||
        type == QLatin1String("text") || type == QLatin1String("image"))
        return pad(18 - L) + pad(14) + nullPart(columns, row);
    return pad(16 - L) + identityPart(columns, row) + pad(2) + nullPart(columns, row);
}

// Column names already joined with ", ". An empty included string means that the index has no
// INCLUDE clause.
struct IndexColumns
{
    QString keys;
    QString included;
};

// Collects the rows of one index out of the rows of all the table's indexes. An id without rows
// gives two empty strings.
IndexColumns indexColumns(const dac::MemoryTable &rows, qint64 indexId)
{
    struct Item
    {
        // The order field holds key_ordinal for a key column and column_id for an included one.
        // The two scales mix in one sort without harm, because the lists are separated afterwards
        // and only the order within each counts.
        QString name;
        qint64 order;
        bool included;
    };
    QList<Item> items;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (number(rows, r, "index_id") == indexId) {
            const bool included = flag(rows, r, "is_included_column");
            items.append({text(rows, r, "name"),
                          included ? number(rows, r, "column_id") : number(rows, r, "key_ordinal"),
                          included});
        }
    // With keys B (ordinal 1) and A (ordinal 2) and included columns of ids 5 and 3, the keys
    // become "B, A" and the included list starts with column 3. Key order is part of the index
    // definition, so it must not follow the column order of the table.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.order < b.order; });
    QStringList keys, included;
    for (const Item &item : items)
        (item.included ? included : keys) << item.name;
    return {keys.join(QStringLiteral(", ")), included.join(QStringLiteral(", "))};
}

// Shared by key constraints and plain indexes, for example " (A, B) INCLUDE (C) WITH FILLFACTOR =
// 90".
QString indexTail(const dac::MemoryTable &indexes, int row, const dac::MemoryTable &indexColumnRows)
{
    const IndexColumns columns = indexColumns(indexColumnRows, number(indexes, row, "index_id"));
    QString tail = QStringLiteral(" (") + columns.keys + QLatin1Char(')');
    if (!columns.included.isEmpty())
        tail += QStringLiteral(" INCLUDE (") + columns.included + QLatin1Char(')');
    // 0 is the catalog's value for the server default, so no clause is written for it.
    const qint64 fill = number(indexes, row, "fill_factor");
    if (fill != 0)
        tail += QStringLiteral(" WITH FILLFACTOR = ") + QString::number(fill);
    return tail;
}

// Splits the indexes between two loops of tableScript: those that pass are written as constraints
// inside CREATE TABLE, the others as CREATE INDEX after it. Both loops must use this same test, or
// an index would appear twice or not at all.
bool isKeyIndex(const dac::MemoryTable &indexes, int row)
{
    return flag(indexes, row, "is_primary_key") || flag(indexes, row, "is_unique");
}

} // namespace

// MIN settles on one table when several schemas hold the same name, and since the lookup is the
// same in each statement, all results describe that table. When nothing matches, the id is NULL
// and the object result has no rows, which makes tableScript return an empty string.
QStringList tableScriptStatements()
{
    // The list shows bare names: OBJECT_ID alone finds only tables of the user's default schema,
    // so a table elsewhere is found by its name.
    const QString objectId = QStringLiteral(
        "COALESCE(OBJECT_ID(:NAME), (SELECT MIN(t.object_id) FROM sys.tables t WHERE t.name = :NAME))");
    // The aliases are the field names tableScript and its helpers look up, so renaming one here
    // means renaming it there. The outer joins keep columns that have no identity, computed
    // definition, default or rule. The condition type > 0 leaves out the heap entry, and minor_id
    // = 0 keeps only properties of the table itself, not of its columns.
    QStringList statements{
        QStringLiteral("SELECT o.object_id, o.name, SCHEMA_NAME(o.schema_id) AS schema_name, o.schema_id,\n"
                       "       (SELECT MAX(LEN(a.name)) + 1 FROM sys.objects a) AS name_width\n"
                       "  FROM sys.objects o\n"
                       " WHERE o.object_id = OBJECT_ID(:NAME)"),
        QStringLiteral(
            "SELECT c.column_id, c.name, t.name AS type_name, c.max_length, c.precision, c.scale,\n"
            "       c.is_nullable, c.is_identity, ic.seed_value, ic.increment_value, c.collation_name,\n"
            "       cc.definition AS computed_definition, dc.name AS default_name,\n"
            "       dc.definition AS default_definition, r.name AS rule_name,\n"
            "       OBJECT_DEFINITION(c.rule_object_id) AS rule_definition\n"
            "  FROM sys.columns c\n"
            "  JOIN sys.types t ON t.user_type_id = c.user_type_id\n"
            "  LEFT JOIN sys.identity_columns ic ON ic.object_id = c.object_id AND ic.column_id = "
            "c.column_id\n"
            "  LEFT JOIN sys.computed_columns cc ON cc.object_id = c.object_id AND cc.column_id = "
            "c.column_id\n"
            "  LEFT JOIN sys.default_constraints dc ON dc.object_id = c.default_object_id\n"
            "  LEFT JOIN sys.objects r ON r.object_id = c.rule_object_id\n"
            " WHERE c.object_id = OBJECT_ID(:NAME)\n"
            " ORDER BY c.column_id"),
        QStringLiteral(
            "SELECT i.index_id, i.name, i.is_primary_key, i.is_unique, i.type_desc, i.fill_factor\n"
            "  FROM sys.indexes i\n"
            " WHERE i.object_id = OBJECT_ID(:NAME) AND i.type > 0\n"
            " ORDER BY i.is_primary_key DESC, i.index_id"),
        QStringLiteral("SELECT ic.index_id, c.name, ic.key_ordinal, ic.is_included_column, ic.column_id\n"
                       "  FROM sys.index_columns ic\n"
                       "  JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id\n"
                       " WHERE ic.object_id = OBJECT_ID(:NAME)\n"
                       " ORDER BY ic.index_id, ic.key_ordinal, ic.column_id"),
        QStringLiteral("SELECT cc.name, cc.definition\n"
                       "  FROM sys.check_constraints cc\n"
                       " WHERE cc.parent_object_id = OBJECT_ID(:NAME)\n"
                       " ORDER BY cc.object_id"),
        QStringLiteral("SELECT fk.name, pc.name AS column_name, OBJECT_NAME(fk.referenced_object_id) AS "
                       "referenced_table,\n"
                       "       rc.name AS referenced_column\n"
                       "  FROM sys.foreign_keys fk\n"
                       "  JOIN sys.foreign_key_columns fkc ON fkc.constraint_object_id = fk.object_id\n"
                       "  JOIN sys.columns pc ON pc.object_id = fkc.parent_object_id AND pc.column_id = "
                       "fkc.parent_column_id\n"
                       "  JOIN sys.columns rc ON rc.object_id = fkc.referenced_object_id AND rc.column_id = "
                       "fkc.referenced_column_id\n"
                       " WHERE fk.parent_object_id = OBJECT_ID(:NAME)\n"
                       " ORDER BY fk.object_id, fkc.constraint_column_id"),
        QStringLiteral("SELECT OBJECT_DEFINITION(tr.object_id) AS definition\n"
                       "  FROM sys.triggers tr\n"
                       " WHERE tr.parent_id = OBJECT_ID(:NAME)\n"
                       " ORDER BY tr.object_id"),
        QStringLiteral("SELECT ep.name, CAST(ep.value AS NVARCHAR(MAX)) AS value\n"
                       "  FROM sys.extended_properties ep\n"
                       " WHERE ep.class = 1 AND ep.major_id = OBJECT_ID(:NAME) AND ep.minor_id = 0\n"
                       " ORDER BY ep.name"),
    };
    // The new text contains OBJECT_ID(:NAME) itself, but replace does not search what it has just
    // inserted, so each occurrence is expanded once. NAME then stands twice per lookup and must be
    // bound by name, not by position.
    for (QString &sql : statements)
        sql.replace(QStringLiteral("OBJECT_ID(:NAME)"), objectId);
    return statements;
}

TableScriptCatalog tableScriptCatalog(const QList<dac::MemoryTable> &results)
{
    TableScriptCatalog catalog;
    // Must list the fields in the order of the statements above. The pointers lead into the local
    // catalog, so assigning through them fills it.
    dac::MemoryTable *targets[] = {&catalog.object,       &catalog.columns,   &catalog.indexes,
                                   &catalog.indexColumns, &catalog.checks,    &catalog.foreignKeys,
                                   &catalog.triggers,     &catalog.properties};
    // Stops at the shorter of the two lists, so surplus results are ignored.
    for (qsizetype i = 0; i < results.size() && i < qsizetype(std::size(targets)); ++i)
        *targets[i] = results[i];
    return catalog;
}

QString tableScript(const TableScriptCatalog &c)
{
    if (c.object.rowCount() == 0)
        return QString();
    const QString table = text(c.object, 0, "name");
    const QString schema =
        text(c.object, 0, "schema_name").isEmpty() ? QStringLiteral("dbo") : text(c.object, 0, "schema_name");
    // One more than the longest name in sys.objects, used to line up the keywords after constraint
    // and index names. If the field is missing it is 0 and the names simply get no fill.
    const qint64 w2 = number(c.object, 0, "name_width");
    // One more than the longest column name. With "id" and "cidade" it is 7, so "[ID] " gets 5
    // more blanks and "[CIDADE] " gets 1, and both types start at the same place.
    qint64 w1 = 1;
    for (int r = 0; r < c.columns.rowCount(); ++r)
        w1 = std::max<qint64>(w1, text(c.columns, r, "name").size() + 1);

    QString s = QStringLiteral("CREATE TABLE [") + schema + QStringLiteral("].[") + table.toUpper() +
                QStringLiteral("] ( ");
    for (int r = 0; r < c.columns.rowCount(); ++r) {
        const QString name = text(c.columns, r, "name");
        s += CRLF + QLatin1Char('[') + name.toUpper() + QStringLiteral("] ") + pad(w1 - name.size());
        const QString computed = text(c.columns, r, "computed_definition");
        // A computed column has only its expression: type, nullability and default are left out.
        if (!computed.isEmpty()) {
            s += QStringLiteral("AS ") + computed;
        } else {
            s += text(c.columns, r, "type_name").toUpper() + typePart(c.columns, r);
            const QString defaultName = text(c.columns, r, "default_name");
            if (!defaultName.isEmpty())
                s += CRLF + QStringLiteral("CONSTRAINT [") + defaultName + QStringLiteral("] DEFAULT ") +
                     text(c.columns, r, "default_definition");
        }
        // Each column and each constraint ends with a comma, whichever comes last; the final one
        // is cut off after the loops.
        s += QLatin1Char(',');
    }
    for (int r = 0; r < c.indexes.rowCount(); ++r) {
        if (!isKeyIndex(c.indexes, r))
            continue;
        const QString name = text(c.indexes, r, "name");
        const QString kind = text(c.indexes, r, "type_desc");
        // Both key texts are 13 characters wide, and CLUSTERED gets 3 blanks to match the 12
        // characters of NONCLUSTERED, so the column lists line up.
        s += CRLF + QStringLiteral("CONSTRAINT   [") + name + QStringLiteral("] ") + pad(w2 - name.size()) +
             (flag(c.indexes, r, "is_primary_key") ? QStringLiteral(" PRIMARY KEY ")
                                                   : QStringLiteral(" UNIQUE      ")) +
             kind + (kind == QLatin1String("NONCLUSTERED") ? QString() : pad(3)) +
             indexTail(c.indexes, r, c.indexColumns) + QLatin1Char(',');
    }
    for (int r = 0; r < c.checks.rowCount(); ++r) {
        const QString name = text(c.checks, r, "name");
        // The definition goes in as the catalog gives it, and no parentheses are added around it.
        s += CRLF + QStringLiteral("CONSTRAINT   [") + name + QStringLiteral("] ") + pad(w2 - name.size()) +
             QStringLiteral(" CHECK ") + text(c.checks, r, "definition") + QLatin1Char(',');
    }
    for (int r = 0; r < c.foreignKeys.rowCount(); ++r) {
        const QString name = text(c.foreignKeys, r, "name");
        // The blank that follows the bracket in the other constraints stands before FOREIGN here,
        // which keeps the keywords aligned.
        s += CRLF + QStringLiteral("CONSTRAINT   [") + name + QLatin1Char(']') + pad(w2 - name.size()) +
             QStringLiteral("  FOREIGN KEY (") + text(c.foreignKeys, r, "column_name") +
             QStringLiteral(") REFERENCES ") + text(c.foreignKeys, r, "referenced_table") + QLatin1Char('(') +
             text(c.foreignKeys, r, "referenced_column") + QStringLiteral("),");
    }
    // Removes the comma of the last item. This has to come after all the loops that write inside
    // the parentheses and before the closing one.
    s.chop(1);
    s += QLatin1Char(')') + CRLF;

    bool first = true;
    for (int r = 0; r < c.indexes.rowCount(); ++r) {
        if (isKeyIndex(c.indexes, r))
            continue;
        // GO ends the batch of CREATE TABLE once, before the first plain index; without such an
        // index it is not written here.
        if (first)
            s += CRLF + QStringLiteral("GO") + CRLF;
        first = false;
        const QString name = text(c.indexes, r, "name");
        // A plain index is not listed in sys.objects, so its name can be longer than w2 allows
        // for. It then gets no fill, and the blank before ON still separates the two.
        s += CRLF + QStringLiteral("CREATE INDEX [") + name + QStringLiteral("] ") + pad(w2 - name.size()) +
             QStringLiteral(" ON [") + table + QLatin1Char(']') + indexTail(c.indexes, r, c.indexColumns);
    }
    for (int r = 0; r < c.columns.rowCount(); ++r) {
        const QString rule = text(c.columns, r, "rule_name");
        if (rule.isEmpty())
            continue;
        s += CRLF +
             QStringLiteral("if not exists(SELECT [name] FROM sys.objects WHERE TYPE='R' AND schema_id = ") +
             text(c.object, 0, "schema_id") + QStringLiteral(" AND [name] = '[") + rule +
             QStringLiteral("]')") + CRLF + text(c.columns, r, "rule_definition") + CRLF +
             QStringLiteral("GO") + CRLF + QStringLiteral("EXEC sp_binderule  [") + rule +
             QStringLiteral("], '[") + table + QStringLiteral("].[") + text(c.columns, r, "name") +
             QStringLiteral("]'") + CRLF + QStringLiteral("GO");
    }
    // CREATE TRIGGER must be the first statement of its batch, hence a GO before the first
    // definition and one after each.
    if (c.triggers.rowCount() > 0) {
        s += CRLF + QStringLiteral("GO") + CRLF;
        for (int r = 0; r < c.triggers.rowCount(); ++r)
            s += CRLF + text(c.triggers, r, "definition") + CRLF + QStringLiteral("GO");
    }
    if (c.properties.rowCount() > 0) {
        s += CRLF + QStringLiteral("GO") + CRLF;
        for (int r = 0; r < c.properties.rowCount(); ++r) {
            QString value = text(c.properties, r, "value");
            // The value goes into an N'...' literal, so each quote is doubled: d'água becomes
            // d''água. Otherwise the literal would end at the quote.
            value.replace(QLatin1Char('\''), QStringLiteral("''"));
            s += CRLF + QStringLiteral("EXEC sys.sp_addextendedproperty           @name = N'") +
                 text(c.properties, r, "name") + QStringLiteral("', @value = N'") + value +
                 QStringLiteral("',           @level0type = N'SCHEMA', @level0name = [") + schema +
                 QStringLiteral("],           @level1type = N'TABLE', @level1name = [") + table +
                 QStringLiteral("];");
        }
    }
    return s;
}
