#pragma once
// A drop-down box of the rank pages whose list is loaded when it is about to open (categories, activity
// channels): opening it calls the page's loader instead of showing the list; the loader fills the box (often
// after a request on a worker) and then calls ShowList(). Each item shows a name and carries its id as the
// item's number; no selection reads as -1.
//
//   box->SetPopupLoader([this] { LoadLevel(2); });
//   ... box->SetItems(items); box->ShowList();
#include "ranking/CategoryRankRow.h"

#include <QComboBox>

#include <functional>
#include <vector>

namespace shangque {

class CategoryComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CategoryComboBox(QWidget* parent = nullptr);

    void SetPopupLoader(std::function<void()> loader) { m_loader = std::move(loader); }
    // Empties the box and adds the items, with no selection.
    void SetItems(const std::vector<CategoryItem>& items);
    // The id of the selected item; -1 when there is none.
    long long SelectedId() const;
    // Shows the list as it is now.
    void ShowList();

    void showPopup() override;

private:
    std::function<void()> m_loader;
};

} // namespace shangque
