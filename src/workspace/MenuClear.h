#pragma once

class QMenu;

// Empties a menu of its items and of the action groups it holds. The groups go later: a menu may
// be refilled while one of its items is still being triggered.
void ClearMenu(QMenu& AMenu);
