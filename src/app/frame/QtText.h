#pragma once
// The core speaks UTF-8 std::string, the widgets QString: the two conversions the pages and windows make.
//
//   ShowMessage(Q(result.message));
//   m_grid->SetColumns(QTexts(CategoryRankRow::Captions()), { 40, 64, 95, 300 });
#include <QString>
#include <QStringList>

#include <string>

namespace shangque {

inline QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Each text of a range of std::string (an array or vector of column captions, say), in order.
template <typename Texts> QStringList QTexts(const Texts& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list << Q(text);
    return list;
}

} // namespace shangque
