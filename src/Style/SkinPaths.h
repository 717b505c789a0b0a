#pragma once
// Where the skin lives: the "Skin" folder beside the program.
#include <QtCore/QString>

// The skin folder, ending in "/".
QString GetSkinDir();

// A file of the skin folder. Names may be written as the layout convention spells them
// ("vista\Login_config.ini"); backslashes become "/".
QString SkinFile(const QString& relativeName);
