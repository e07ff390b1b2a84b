#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Convert.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace vcl {

void TTreeNode::setText(const AnsiString& text)
{
    text_ = text;
    if (item_) item_->setText(0, ToQ(text));
}

TTreeNode* TTreeNode::Item(int index) const
{
    return index >= 0 && index < Count() ? children_[size_t(index)] : nullptr;
}

bool TTreeNode::Selected() const { return tree_ && tree_->Selected() == this; }

void TTreeNode::setSelected(bool on)
{
    if (!tree_) return;
    if (on)
        tree_->setSelected(this);
    else if (Selected())
        tree_->setSelected(nullptr);
}

void TTreeNode::Expand(bool recurse)
{
    if (item_) item_->setExpanded(true);
    if (recurse)
        for (TTreeNode* child : children_) child->Expand(true);
}

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner, new QTreeWidget, clWindow)
{
    Tree()->setColumnCount(1);
    Tree()->header()->hide();
    Widget()->resize(121, 97);
    QObject::connect(Tree(), &QTreeWidget::itemClicked, Widget(),
                     [this](QTreeWidgetItem*, int) { Click(); });
    AutoParent();
}

TTreeView::~TTreeView() = default;

QTreeWidget* TTreeView::Tree() const { return static_cast<QTreeWidget*>(Widget()); }

TTreeNode* TTreeView::AddChild(TTreeNode* parent, const AnsiString& text)
{
    auto node = std::make_unique<TTreeNode>();
    node->tree_ = this;
    node->parent_ = parent;
    node->text_ = text;
    if (Tree()) {
        node->item_ = parent && parent->item_ ? new QTreeWidgetItem(parent->item_)
                                              : new QTreeWidgetItem(Tree());
        node->item_->setText(0, ToQ(text));
    }
    TTreeNode* made = node.get();
    if (parent) parent->children_.push_back(made);
    // Tree order: after the parent's last descendant.
    size_t at = nodes_.size();
    if (parent) {
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (nodes_[i].get() != parent) continue;
            at = i + 1;
            while (at < nodes_.size()) {
                const TTreeNode* p = nodes_[at]->parent_;
                while (p && p != parent) p = p->parent_;
                if (!p) break;
                ++at;
            }
            break;
        }
    }
    nodes_.insert(nodes_.begin() + long(at), std::move(node));
    return made;
}

TTreeNode* TTreeView::Item(int index) const
{
    return index >= 0 && index < Count() ? nodes_[size_t(index)].get() : nullptr;
}

void TTreeView::Clear()
{
    if (Tree()) Tree()->clear();
    nodes_.clear();
}

TTreeNode* TTreeView::NodeOf(const QTreeWidgetItem* item) const
{
    if (!item) return nullptr;
    for (const auto& n : nodes_)
        if (n->item_ == item) return n.get();
    return nullptr;
}

TTreeNode* TTreeView::Selected() const { return Tree() ? NodeOf(Tree()->currentItem()) : nullptr; }

void TTreeView::setSelected(TTreeNode* node)
{
    if (!Tree()) return;
    if (node && node->item_)
        Tree()->setCurrentItem(node->item_);
    else {
        Tree()->setCurrentItem(nullptr);
        Tree()->clearSelection();
    }
}

void TTreeView::FullExpand()
{
    if (Tree()) Tree()->expandAll();
}

void TTreeView::ClickNode(TTreeNode* node)
{
    setSelected(node);
    Click();
}

}  // namespace vcl
