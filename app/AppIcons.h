#pragma once

#include <QIcon>

// The program's glyphs, drawn at run time so that no image files need shipping.
enum class AppGlyph {
    Login,
    NewConnection,
    DeleteConnection,
    Open,
    BuilderSql,
    Run,
    Batch,
    Cancel,
    Save,
    Database,
    Window,
    Logo
};

QIcon appIcon(AppGlyph glyph, int size = 48);
