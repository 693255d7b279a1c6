#pragma once

#include "shop/shelf_navigation.h"
#include "shop/top_bar_model.h"
#include "ui_kit/animated_value.h"
#include "ui_kit/popover.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class QLineEdit;

namespace halvane {

class PaintedButton;
class RecordLibraryStore;
class ShopPageState;
class SourcePopover;
class WidgetSettings;
struct SourcePopoverServices;

// The strip across the top of the record shop: at the left the brand (with
// the sync text while syncing), or a back pill with the open shelf or the
// now-playing caption; the two tabs centred in the width; at the right the
// search button or field, the seasonal theme button, the source and
// playlist popover button and the collapse button. It keeps no state of its
// own: it reads and writes the shop view's state, the store and the
// settings. Call refresh() when the view state changes.
class TopBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 38;
    static constexpr int kToolbarButtonSide = 34;
    static constexpr int kToolbarSpacing = 8;
    static constexpr int kSearchTextWidth = 132;

    // `appIcon` is the application icon (drawn at 24 x 24).
    TopBar(const SourcePopoverServices& services, QImage appIcon, QWidget* parent = nullptr);
    ~TopBar() override;

    // Re-reads the view state, the store and the settings.
    void refresh();

    TopBarModel::HeaderState headerState() const;
    TopBarModel::Visibility visibility() const;
    // The text beside the back pill (caption or shelf title); empty in the brand state.
    QString headerText() const;
    // The status line: the sync's text beside the brand, or why the last
    // sync or play failed beside the now-playing caption; empty when none
    // shows. `statusRect` is where it is drawn; a text cut to fit shows
    // whole in its tooltip.
    QString statusText() const;
    QRectF statusRect() const;

    // The controls, for the shell's tests and screenshots.
    PaintedButton* tabButton(ShopMainTab tab) const;
    PaintedButton* backButton() const { return m_backButton; }
    PaintedButton* searchButton() const { return m_searchButton; }
    PaintedButton* themeButton() const { return m_themeButton; }
    PaintedButton* settingsButton() const { return m_settingsButton; }
    PaintedButton* collapseButton() const { return m_collapseButton; }
    QLineEdit* searchEdit() const { return m_searchEdit; }   // none until the field first opens
    PaintedButton* clearSearchButton() const { return m_clearButton; }
    QWidget* searchField() const { return m_searchField; }
    Popover* popover() const { return m_popover; }                  // none until it first opens
    SourcePopover* popoverContent() const { return m_popoverContent; }

    QSize sizeHint() const override { return {960, kHeight}; }

    // The actions behind the controls.
    void clearSearch();
    void cycleTheme();
    void goBack();

Q_SIGNALS:
    // The collapse button: hide the shop and show the desktop widget.
    void collapseRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont statusFont() const;
    PaintedButton* makeToolbarButton(const QString& tooltip);
    void buildTabs();
    void buildSearchField();
    QLineEdit* ensureSearchEdit();
    void buildPopover();
    void relayout();
    void layoutHeader();
    void layoutTabs();
    void layoutToolbar();
    void followPopoverFlag();
    void paintHeader(QPainter& painter);
    void paintBrand(QPainter& painter);
    void paintSpinner(QPainter& painter, QPointF centre);
    void paintTabBar(QPainter& painter);
    double tabWidth(ShopMainTab tab) const;
    bool seasonal() const;

    RecordLibraryStore& m_store;
    WidgetSettings& m_settings;
    ShopPageState& m_state;
    ShelfNavigation m_navigation;
    QImage m_appIcon;

    PaintedButton* m_backButton = nullptr;
    std::array<PaintedButton*, 2> m_tabs{};
    PaintedButton* m_searchButton = nullptr;
    QWidget* m_searchField = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    PaintedButton* m_clearButton = nullptr;
    PaintedButton* m_themeButton = nullptr;
    PaintedButton* m_settingsButton = nullptr;
    PaintedButton* m_collapseButton = nullptr;
    QPointer<Popover> m_popover;
    SourcePopover* m_popoverContent = nullptr;
    std::unique_ptr<SourcePopoverServices> m_popoverServices;   // for the popover, built at first use

    AnimatedValue m_pillX;       // the selected tab's white pill
    std::optional<ShopMainTab> m_pillTab;
    AnimatedValue m_searchShown; // the search field's scale and fade
    int m_spinnerStep = 0;
    int m_spinnerTimer = 0;
    QRectF m_tabBarRect;
    double m_headerTextX = 0;

    void timerEvent(QTimerEvent* event) override;
    void updateSpinner();
};

} // namespace halvane
