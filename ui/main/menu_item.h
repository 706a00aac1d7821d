#pragma once
// An item of the main window's menus, shared by the window's own menus and the practice windows'
// items it hosts.
class QAction;
class QMenu;

namespace kelvo {

// Adds an item with this objectName, caption and hint to `menu`.
QAction* AddMenuItem(QMenu* menu, const char* name, const char* caption, const char* hint = "");

}  // namespace kelvo
