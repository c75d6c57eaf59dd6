// The group of buttons of which one is checked: the tabs of a tab bar, the
// choices of a radio set. The buttons stay their panel's child windows; the
// group only points at them and owns nothing.
#ifndef WINDOW_BASE_BUTTON_GROUP_H
#define WINDOW_BASE_BUTTON_GROUP_H

#include <vector>

// Group is the derived group (handed to its buttons), Button the button type,
// which offers SetGroup, SetIndex, SetCheckedFlag, IsChecked and Refresh.
template <typename Group, typename Button>
class ButtonGroup {
 public:
  // Gives the button the next index and this group; returns the group, so
  // that adds chain.
  Group& Add(Button* button) {
    button->SetIndex(static_cast<int>(buttons_.size()));
    button->SetGroup(static_cast<Group*>(this));
    buttons_.push_back(button);
    return *static_cast<Group*>(this);
  }

  // Unchecks the selected button and checks the one at index (the same one
  // when it is selected already); an index outside the group is ignored.
  // Sends no event.
  void Select(int index) {
    if (!GetButton(index)) return;
    if (Button* old = GetButton(selected_)) {
      old->SetCheckedFlag(false);
      old->Refresh();
    }
    buttons_[index]->SetCheckedFlag(true);
    buttons_[index]->Refresh();
    selected_ = index;
  }

  // The selection becomes the first checked button; unchanged when none is.
  void FindChecked() {
    for (size_t i = 0; i < buttons_.size(); ++i)
      if (buttons_[i]->IsChecked()) {
        selected_ = static_cast<int>(i);
        return;
      }
  }

  // Null outside the group (and for an empty group).
  Button* GetButton(int index) const {
    return index >= 0 && index < GetCount() ? buttons_[index] : nullptr;
  }
  Button* GetFirst() const { return GetButton(0); }
  Button* GetLast() const { return GetButton(GetCount() - 1); }
  Button* GetSelectedButton() const { return GetButton(selected_); }
  // -1 while none is selected.
  int GetSelectedIndex() const { return selected_; }
  int GetCount() const { return static_cast<int>(buttons_.size()); }

 protected:
  ButtonGroup() = default;
  ~ButtonGroup() = default;

 private:
  int selected_ = -1;
  std::vector<Button*> buttons_;
};

// The group side of a button: its group, its place there and its flag.
template <typename Group>
class GroupMember {
 public:
  // A grouped button has its group select it, so it ends checked whatever
  // the value; an ungrouped one takes the value.
  void SetChecked(bool value) {
    checked = value;
    if (group && index >= 0) group->Select(index);
  }
  // The flag only (the group's own setter).
  void SetCheckedFlag(bool value) { checked = value; }
  bool IsChecked() const { return checked; }
  void SetGroup(Group* newGroup) { group = newGroup; }
  Group* GetGroup() const { return group; }
  void SetIndex(int newIndex) { index = newIndex; }
  int GetIndex() const { return index; }

 protected:
  Group* group = nullptr;
  int index = -1;
  bool checked = false;
};

#endif
