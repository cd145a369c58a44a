#pragma once

// The files and data page: where the data folder is (copy the path, open the folder) and how
// large the image cache is (empty it).

#include "kit/pressable_widget.h"
#include "settings/data_folder.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace ltt {
class AppIconButton;
class AppText;
class Spinner;
}

namespace ltt::settings {

class SettingsImageCacheCubit;
class SettingsLocationCubit;

// The path on one line; while hovered, the copy hint beside it. A tap copies the whole path.
class DataPathLabel : public PressableWidget {
    Q_OBJECT
public:
    explicit DataPathLabel(QString path, QWidget* parent = nullptr);
    bool showsCopyHint() const;
    QString path() const { return m_path; }

protected:
    void hoverChanged() override;
    void onTap() override;

private:
    QString m_path;
    AppText* m_text;
    QWidget* m_hint;
};

class SettingsLocationSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsLocationSection(DataFolderSource dataFolder, QWidget* parent = nullptr);
    ~SettingsLocationSection() override;

    SettingsLocationCubit* cubit() const { return m_cubit.get(); }
    // Null until the path is known.
    DataPathLabel* pathLabel() const { return m_pathLabel; }
    AppIconButton* openFolderButton() const { return m_openFolder; }

private:
    void showPath(const QString& path);

    std::shared_ptr<SettingsLocationCubit> m_cubit;
    DataPathLabel* m_pathLabel = nullptr;
    AppIconButton* m_openFolder = nullptr;
};

class SettingsImageCacheSection : public QWidget {
    Q_OBJECT
public:
    SettingsImageCacheSection(DataFolderSource dataFolder, int firstMeasureDelayMs, QWidget* parent = nullptr);
    ~SettingsImageCacheSection() override;

    SettingsImageCacheCubit* cubit() const { return m_cubit.get(); }
    // The size text; hidden while the size is not known.
    AppText* sizeText() const { return m_size; }
    Spinner* spinner() const { return m_spinner; }
    QWidget* clearButton() const { return m_clear; }

private:
    std::shared_ptr<SettingsImageCacheCubit> m_cubit;
    AppText* m_size;
    Spinner* m_spinner;
    QWidget* m_clear;
};

class FilesPage : public QWidget {
    Q_OBJECT
public:
    FilesPage(DataFolderSource dataFolder, int firstMeasureDelayMs = 1000, QWidget* parent = nullptr);

    SettingsLocationSection* locationSection() const { return m_location; }
    SettingsImageCacheSection* imageCacheSection() const { return m_imageCache; }

private:
    SettingsLocationSection* m_location;
    SettingsImageCacheSection* m_imageCache;
};

} // namespace ltt::settings
