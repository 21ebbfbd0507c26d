/*
 * Paints each cell with the standard styled delegate; then, only in the marker column and only for
 * rows whose LocalRole is true, it draws a blue bar.
 */
#include "library/PaperListDelegate.h"

#include "library/PaperListModel.h"
#include "views/PaperCells.h"

#include <QPainter>

const QColor TPaperListDelegate::MarkerColor(38, 107, 251);

void TPaperListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (index.data(TPaperListModel::TagRole).toInt() != pcMarker || !index.data(TPaperListModel::LocalRole).toBool())
        return;
    const QRect cell = option.rect;
    painter->save();
    painter->setPen(QPen(MarkerColor, 3));
    // The bar spans x+25 to x+30 of the cell, inset 5 pixels top and bottom, drawn with a 3-pixel
    // pen.
    painter->drawRect(QRect(QPoint(cell.left() + 25, cell.top() + 5), QPoint(cell.left() + 30, cell.bottom() - 5)));
    painter->restore();
}
