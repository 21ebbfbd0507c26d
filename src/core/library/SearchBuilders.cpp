/*
 * Turns the search form's fields into one SQL statement, and checks typed conditions before they
 * run. MakeCondition or MakeWordsCondition turns each field's text into a condition. AddCondition
 * or AddUpperCondition puts the column before each of that condition's operators and appends it to
 * an and-joined where-part. BuildSearchStatement puts the author and journal joins in front of
 * that where-part. ReadOnlyStatementFault stands apart: it scans finished SQL, outside its quotes,
 * for what would write.
 */
#include "SearchBuilders.h"

#include "SqlText.h"
#include "shell/TextUtils.h"

#include <QRegularExpression>
#include <QStringList>

// Trimmed empty text gives an empty condition, which AddCondition skips. With wildcards, "film"
// has no '%' and no operator, so it becomes "%film%" and then, holding '%', "LIKE '%film%'".
// Without wildcards, "2005" gives "= '2005'". CR LF in a typed condition turns into blanks.
QString MakeCondition(const QString &text, bool wildcards)
{
    QString condition = text.trimmed();
    if (condition.isEmpty())
        return {};
    // The test is case-sensitive and looks for substrings: lower-case "like" is no operator, while
    // an '=' anywhere counts as one.
    const auto hasOperator = [&condition] { return condition.contains(u'=') || condition.contains(QLatin1String("LIKE")); };
    if (wildcards && !condition.contains(u'%') && !hasOperator())
        condition = u'%' + condition + u'%';
    if (!hasOperator())
        condition = (condition.contains(u'%') ? QStringLiteral("LIKE ") : QStringLiteral("= ")) + QuotedStr(condition);
    return condition.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

QString MakeWordsCondition(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QString condition;
    // Splitting is on single blanks, so two blanks in a row give an empty word, whose LIKE '%%'
    // matches any value.
    for (const QString &word : trimmed.split(u' ')) {
        if (!condition.isEmpty())
            condition += QStringLiteral(" AND ");
        condition += QStringLiteral("LIKE ") + QuotedStr(u'%' + word + u'%');
    }
    return condition;
}

namespace {

// Steps shared by both builders: every operator after the first gets the field before it.
QString MarkOperators(const QString &field, const QString &condition)
{
    // NOT LIKE's inner blank is hidden first so the " LIKE" step cannot put the field between NOT
    // and LIKE. The operator at the very start has no blank before it and stays bare; AddCondition
    // writes the field there. With field PY, "LIKE 'a%' OR LIKE 'b%'" becomes "LIKE 'a%' OR
    // PY#LIKE 'b%'", and the last step turns that into "LIKE 'a%' OR PY LIKE 'b%'".
    QString text = ReplaceAll(QStringLiteral("NOT LIKE"), QStringLiteral("NOT#LIKE"), condition);
    text = ReplaceAll(QStringLiteral(" LIKE"), u' ' + field + QStringLiteral("#LIKE"), text);
    text = ReplaceAll(QStringLiteral(" ="), u' ' + field + QStringLiteral("#="), text);
    // "<>" is marked before "<" and ">". After that it reads "#<>", with no blank before either
    // sign, so the later steps leave it alone.
    text = ReplaceAll(QStringLiteral(" <>"), u' ' + field + QStringLiteral("#<>"), text);
    text = ReplaceAll(QStringLiteral(" <"), u' ' + field + QStringLiteral("#<"), text);
    text = ReplaceAll(QStringLiteral(" >"), u' ' + field + QStringLiteral("#>"), text);
    return ReplaceAll(QStringLiteral("#"), QStringLiteral(" "), text);
}

QString Append(const QString &where, const QString &clause)
{
    return where.isEmpty() ? clause : where + QStringLiteral(" and ") + clause;
}

} // namespace

QString AddCondition(const QString &field, const QString &condition, const QString &where)
{
    if (condition.isEmpty())
        return where;
    // For example, field Vol, condition "= '3'" and where "(PY = '2005')" give "(PY = '2005') and
    // (Vol = '3')".
    return Append(where, u'(' + field + u' ' + MarkOperators(field, condition) + u')');
}

QString AddUpperCondition(const QString &field, const QString &condition, const QString &where)
{
    if (condition.isEmpty())
        return where;
    QString text = MarkOperators(field, condition);
    // Each field name that MarkOperators put in goes through "()" and comes out as
    // UPPER(Abstract). So "LIKE '%A%' AND Abstract LIKE '%B%'" ends as "(UPPER(Abstract) LIKE
    // '%A%' AND UPPER(Abstract) LIKE '%B%')".
    text = ReplaceAll(field, QStringLiteral("()"), text);
    text = ReplaceAll(QStringLiteral("()"), QStringLiteral("UPPER(") + field + u')', text);
    return Append(where, QStringLiteral("(UPPER(") + field + QStringLiteral(") ") + text + u')');
}

namespace {

QString DateCondition(const TSearchFields &fields, const QDateTime &now)
{
    // These are hours back for DateIndex 1 to 5. Index 2 goes back 168 hours and compares "> "
    // with the date seven days before now. Entry 0 is not read, and any index outside -1..5 gives
    // no date condition.
    static constexpr int hoursBack[] = {0, 72, 168, 336, 720, 2160};
    if (fields.DateIndex == -1)
        return MakeCondition(fields.DateText, true);
    if (fields.DateIndex == 0)
        return QStringLiteral("= ") + QuotedDate(now.date());
    if (fields.DateIndex >= 1 && fields.DateIndex <= 5)
        return QStringLiteral("> ") + QuotedDate(now.addSecs(-qint64(hoursBack[fields.DateIndex]) * 3600).date());
    return {};
}

} // namespace

QString BuildSearchStatement(const TSearchFields &fields, const QDateTime &now)
{
    QStringList lines;
    const QString authorWhere = AddCondition(QStringLiteral("a.Last"), MakeCondition(fields.Author, true), QString());
    const QString journalWhere = AddCondition(QStringLiteral("j.Title"), MakeCondition(fields.Journal, true), QString());
    if (!authorWhere.isEmpty() && !journalWhere.isEmpty()) {
        // Both joins in one statement; two statements in one text would not run.
        lines << QStringLiteral("SELECT distinct *\r\nFROM Papers p\r\nJOIN Authors a on a.PID = p.Id\r\nJOIN Journals j on j.Id = p.JID\r\nWHERE ") +
                     authorWhere + QStringLiteral(" and ") + journalWhere;
    } else if (!authorWhere.isEmpty()) {
        lines << QStringLiteral("SELECT distinct *\r\nFROM Papers p\r\nJOIN Authors a on a.PID = p.Id\r\nWHERE ") + authorWhere;
    } else if (!journalWhere.isEmpty()) {
        lines << QStringLiteral("SELECT distinct *\r\nFROM Journals j\r\nJOIN Papers p on p.JID = j.Id\r\nWHERE ") + journalWhere;
    }

    QString where;
    // The ID field finds a paper by its citation key too: a value with a letter and no operator is a key.
    static const QRegularExpression letters(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression operators(QStringLiteral("[=<>]|\\bLIKE\\b|\\bIN\\b|\\bBETWEEN\\b|\\bIS\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // "Smith2005" has letters and no operator, so it becomes the exact CiteKey = 'Smith2005'. "12"
    // becomes ID LIKE '%12%'.
    const bool key = fields.Id.contains(letters) && !fields.Id.contains(operators);
    where = AddCondition(key ? QStringLiteral("CiteKey") : QStringLiteral("ID"), MakeCondition(fields.Id.trimmed(), !key), where);
    where = AddCondition(QStringLiteral("PY"), MakeCondition(fields.Year, true), where);
    where = AddCondition(QStringLiteral("Vol"), MakeCondition(fields.Vol, true), where);
    where = AddCondition(QStringLiteral("Issue"), MakeCondition(fields.Issue, true), where);
    where = AddCondition(QStringLiteral("PS"), MakeCondition(fields.Page, true), where);
    where = AddCondition(QStringLiteral("Title"), MakeWordsCondition(fields.Title), where);
    where = AddCondition(QStringLiteral("Keywords"), MakeWordsCondition(fields.Keyword), where);
    where = AddUpperCondition(QStringLiteral("Abstract"), MakeWordsCondition(AsciiUpper(fields.Abs)), where);
    where = AddCondition(QStringLiteral("Added"), DateCondition(fields, now), where);
    if (fields.Review)
        where = AddCondition(QStringLiteral("Review"), QStringLiteral("= 1"), where);

    // The where-part begins with "(", so "AND(" on the next line extends the join's WHERE.
    if (!lines.isEmpty() && !where.isEmpty())
        lines << QStringLiteral("AND") + where;
    else if (!where.isEmpty())
        lines << QStringLiteral("SELECT * FROM Papers WHERE ") + where;
    return lines.join(QStringLiteral("\r\n"));
}

QString ReadOnlyStatementFault(const QString &sql)
{
    // The statement without its quoted texts (where "gen_id" may stand as a searched word).
    QString code;
    bool quoted = false;
    // Each apostrophe switches between code and quoted text, so a doubled apostrophe switches out
    // and straight back in. In 'it''s', both "it" and "s" are dropped.
    for (const QChar c : sql) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted)
            code += c;
    }
    // Matches whole words in any case, and any semicolon; the message quotes the match as written.
    static const QRegularExpression writing(QStringLiteral("\\b(GEN_ID|NEXT\\s+VALUE\\s+FOR|RDB\\$SET_CONTEXT)\\b|;"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = writing.match(code);
    if (!match.hasMatch())
        return {};
    return QStringLiteral("A search condition only compares values: \"%1\" is not allowed in it.").arg(match.captured(0));
}
