#pragma once
// What the grid menus of the category and activity rank pages do with the goods item of the grid's current
// row, whose id stands in the third column: "复制id" puts the id on the clipboard, "打开连接" opens the
// goods page on the mobile web host. With no current row `showMessage` gets "请先单击选择" and nothing
// else happens.
//
//   void ActivityRankPage::CopyGoodsId() { CopyCurrentGoodsId(*m_grid, [this](auto& text) { ShowMessage(text); }); }
//
// UI thread only.
#include <QString>

#include <functional>

namespace shangque {

class ImageGrid;

using GridMessage = std::function<void(const QString& text)>;

// "复制id".
void CopyCurrentGoodsId(const ImageGrid& grid, const GridMessage& showMessage);
// "打开连接": only an id of digits is opened.
void OpenCurrentGoodsPage(const ImageGrid& grid, const GridMessage& showMessage);

} // namespace shangque
