// The toggling column order of the simple lookup dialog.
#include "lookup/LookupOrder.h"

#include "lookup/LookupGrid.h"
#include "lookup/LookupSearch.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WaitCursor.h"

namespace norva::lookup {

QString orderedStatement(const QString &text, const QString &columnName)
{
    // Positions are 1-based, 0 when absent: the split below is defined in those terms.
    const QString lower = text.toLower();
    const qsizetype a = lower.indexOf(QLatin1String("where")) + 1;
    const qsizetype b = lower.indexOf(QLatin1String("order by")) + 1;
    const auto copy = [&text](qsizetype from, qsizetype count) {
        return count > 0 ? text.mid(from - 1, count) : QString();
    };
    const qsizetype length = text.size();
    const QString condition = b > 0 ? copy(a + 6, b - (a + 6)) : copy(a + 6, length - 2 - (a + 5));
    const QString head = a > 0 ? text.left(a - 1) : (b > 0 ? text.left(b - 1) : text);

    QString statement = head;
    const QString trimmedCondition = trimmedValue(condition);
    if (!trimmedCondition.isEmpty())
        statement += QStringLiteral(" where ") + trimmedCondition;
    const QString quoted = quotedIdentifier(columnName);
    // The caller's order part is dropped. When it is exactly the quoted name without a
    // direction, the statement holds no ascending marker for the column, so the click orders by
    // it ascending like any first click.
    const bool ascendingNow =
            text.contains(QStringLiteral(" order by ") + quoted + QLatin1String(kOrderAsc));
    statement += QStringLiteral(" order by ") + quoted
            + QLatin1String(ascendingNow ? kOrderDesc : kOrderAsc);
    return statement;
}

void OrdenaColuna(LookupGrid &grid, const QString &columnName)
{
    norva::ui::WaitCursor wait;
    norva::db::Query *query = grid.query();
    if (!query)
        return;
    const QStringList previous = query->lines();
    QString text;
    for (const QString &line : previous)
        text += line + QStringLiteral("\r\n");
    // Replacing the lines keeps the values of the parameters that remain (Query.h).
    query->setLines({ orderedStatement(text, columnName) });
    try {
        grid.openAndShow(*query);
    } catch (const norva::db::DatabaseError &) {
        norva::ui::Dialogs::instance().error(QStringLiteral("Erro"),
                                             QStringLiteral("Erro no filtro!"));
        query->setLines(previous);
        grid.openAndShow(*query);
    }
}

} // namespace norva::lookup
