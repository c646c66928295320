/*
 * Tells screen readers what the game's windows show: names, roles, values and table structure. The
 * public functions at the end tag a widget through SetRole with the role it should have, and
 * mostly set its spoken name too. When an interface for the widget is next asked for, Qt calls
 * RoleFactory, which reads the tag and builds the matching class. These classes hold no copy of
 * what they report but read the label, list or grid at each call. For a table, SpeakAsTable moves
 * the labels into a container and hangs a LabelGrid on it, through which the container and its
 * cells find each other.
 */
#include "windowing/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <optional>

#include <utility>

namespace {

// The role a widget of ours asks for, as a dynamic property the factory reads.
constexpr const char* RoleProperty = "pelmoraAccessibleRole";

// The grid of a table of labels, kept by its container.
class LabelGrid : public QObject {
public:
    // The parent given to QObject makes the container delete the grid. The labels are only pointed
    // at, not owned; SpeakAsTable has made them children of the same container before it builds
    // the grid.
    LabelGrid(QWidget& container, QList<QLabel*> headers, QList<QList<QLabel*>> rows)
        : QObject(&container), Headers(std::move(headers)), Rows(std::move(rows)) {
        // GridOf finds the grid by this name. The class has no Q_OBJECT, so the type alone does
        // not tell it from another QObject, and no other direct child of the container may use the
        // name.
        setObjectName(QStringLiteral("LabelGrid"));
    }
    const QList<QLabel*> Headers;
    const QList<QList<QLabel*>> Rows;

    int ColumnCount() const { return static_cast<int>(Headers.size()); }
    int RowCount() const { return static_cast<int>(Rows.size()); }
    // Rows may differ in length, so the column is checked against its own row and not against the
    // number of headers. A place outside the grid gives null.
    QLabel* Cell(int row, int column) const {
        if (row < 0 || row >= RowCount() || column < 0 || column >= Rows[row].size())
            return nullptr;
        return Rows[row][column];
    }
    // A cell's place, or (-1, -1) for a header or a stranger.
    std::pair<int, int> PlaceOf(const QObject* label) const {
        // Compares pointers only, so an object that is not a label can be asked about as well.
        for (int row = 0; row < RowCount(); ++row)
            for (int column = 0; column < Rows[row].size(); ++column)
                if (Rows[row][column] == label)
                    return {row, column};
        return {-1, -1};
    }
    // The children in reading order: the headers, then the cells row by row.
    QList<QLabel*> Children() const {
        // This order fixes the child numbers that childCount, child and indexOfChild of the table
        // share. With four headers and rows of four cells, the cell at row 1, column 2 is child 4
        // + 1 * 4 + 2 = 10.
        QList<QLabel*> children = Headers;
        for (const QList<QLabel*>& row : Rows)
            children += row;
        return children;
    }
};

// Null for a widget without a grid as well as for no widget, so each caller has to test the
// result.
const LabelGrid* GridOf(const QObject* container) {
    return container ? container->findChild<LabelGrid*>(QStringLiteral("LabelGrid"),
                                                        Qt::FindDirectChildrenOnly)
                     : nullptr;
}

// Passes null through, so that a cell outside the grid becomes "no interface" without a test at
// each caller. Qt keeps the interface it returns and deletes it itself; callers must not.
QAccessibleInterface* InterfaceOf(QObject* object) {
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

// A header or a cell of a table of labels: its text as spoken, without the screen's padding.
class LabelCellAccessible : public QAccessibleWidget, public QAccessibleTableCellInterface {
public:
    LabelCellAccessible(QLabel* label, QAccessible::Role role)
        : QAccessibleWidget(label, role), m_label(label) {}

    // A header is a caption; a cell holds data, of which only the padding goes.
    QString text(QAccessible::Text t) const override {
        // Only the name is ours; the description, help and other texts stay with Qt.
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        return role() == QAccessible::Cell ? m_label->text().trimmed()
                                           : SpokenText(m_label->text());
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Headers share this class but are not offered as cells, since they have no place among
        // the rows; a reader gets them through columnHeaderCells. The cast matters: the caller
        // takes the void pointer as the requested interface, whose address within this object
        // differs from that of the first base.
        if (type == QAccessible::TableCellInterface && role() == QAccessible::Cell)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        const LabelGrid* grid = Grid();
        // The column is -1 for a label that is not in the rows, and can lie past the headers when
        // a row is longer than they are. Both give an empty list.
        const int column = columnIndex();
        if (!grid || column < 0 || column >= grid->ColumnCount())
            return {};
        return {InterfaceOf(grid->Headers[column])};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return Place().second; }
    int rowIndex() const override { return Place().first; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // Right only while the label's parent is the table's container, as SpeakAsTable arranges; Grid
    // relies on the same.
    QAccessibleInterface* table() const override { return InterfaceOf(m_label->parentWidget()); }

private:
    const LabelGrid* Grid() const { return GridOf(m_label->parentWidget()); }
    std::pair<int, int> Place() const {
        const LabelGrid* grid = Grid();
        return grid ? grid->PlaceOf(m_label) : std::pair{-1, -1};
    }
    QLabel* m_label;
};

// The container of a table of labels.
class LabelTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit LabelTableAccessible(QWidget* container)
        : QAccessibleWidget(container, QAccessible::Table) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // Counts the grid's labels rather than the container's child widgets, so that the number
    // agrees with what child accepts.
    int childCount() const override {
        const LabelGrid* grid = Grid();
        return grid ? static_cast<int>(grid->Children().size()) : 0;
    }
    QAccessibleInterface* child(int index) const override {
        const LabelGrid* grid = Grid();
        if (!grid || index < 0 || index >= grid->Children().size())
            return nullptr;
        return InterfaceOf(grid->Children()[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const LabelGrid* grid = Grid();
        if (!grid || !child)
            return -1;
        // An object that is not a label casts to null, which is not in the list, so the answer is
        // -1 as for an unknown label.
        return static_cast<int>(
            grid->Children().indexOf(static_cast<QLabel*>(qobject_cast<QLabel*>(child->object()))));
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        const LabelGrid* grid = Grid();
        return grid ? InterfaceOf(grid->Cell(row, column)) : nullptr;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override {
        const LabelGrid* grid = Grid();
        if (!grid || column < 0 || column >= grid->ColumnCount())
            return {};
        // The same wording as the header's own name, so a column sounds alike whichever way a
        // reader asks.
        return SpokenText(grid->Headers[column]->text());
    }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override {
        const LabelGrid* grid = Grid();
        return grid ? grid->ColumnCount() : 0;
    }
    int rowCount() const override {
        const LabelGrid* grid = Grid();
        return grid ? grid->RowCount() : 0;
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // The table is only read. Each attempt to select or unselect reports failure, in keeping with
    // the empty selection above.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing to update: the grid's lists are const, and a cell's text is read from its label when
    // asked for.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    const LabelGrid* Grid() const { return GridOf(object()); }
};

// A number a label or a list shows, if it shows one.
std::optional<int> NumberIn(const QString& text) {
    // Keeps "no number" apart from zero: "0" gives 0, while an empty text gives no value.
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// A drop-down list, named by its caption, with its current entry as its value and as its text.
// Qt names a list by its entry on Linux, so that every list of a form would sound alike; Orca
// reads a list's entry from its text where the bridge offers no selection, as Qt's before 6.5
// does. The rest is what Qt gives a list: its entries as a child to open and pick from, the
// action that opens them, and the states of a list that folds out.
class CaptionedListAccessible : public QAccessibleWidget,
                                public QAccessibleValueInterface,
                                public QAccessibleTextInterface {
public:
    explicit CaptionedListAccessible(QComboBox* list)
        : QAccessibleWidget(list, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Each interface is a separate base with its own address, so each needs its own cast
        // before it becomes a void pointer.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        const QComboBox* list = List();
        if (!list)
            return {};
        switch (t) {
        case QAccessible::Value:
            // For an editable list this is the text in its line, which need not be one of the
            // entries.
            return list->isEditable() ? list->lineEdit()->text() : list->currentText();
        case QAccessible::Accelerator:
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        default:
            // The name comes this way: QAccessibleWidget answers with the accessible name that
            // NameByCaption has set.
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (const QComboBox* list = List()) {
            state.expandable = true;
            state.expanded = list->view()->isVisible();
            state.editable = list->isEditable();
        }
        return state;
    }

    // The entries, and the line to type in when the list takes typed text.
    int childCount() const override {
        const QComboBox* list = List();
        if (!list)
            return 0;
        // Child 0 is the view with the entries; child 1, the line edit, exists only while the list
        // is editable. child and indexOfChild must keep to the same numbering.
        return list->isEditable() ? 2 : 1;
    }
    QAccessibleInterface* child(int index) const override {
        const QComboBox* list = List();
        if (!list)
            return nullptr;
        if (index == 0)
            return InterfaceOf(list->view());
        if (index == 1 && list->isEditable())
            return InterfaceOf(list->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const QComboBox* list = List();
        if (!list || !child)
            return -1;
        if (child->object() == list->view())
            return 0;
        if (list->isEditable() && child->object() == list->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override {
        const QComboBox* list = List();
        // An editable list is typed into through its line edit, child 1; a plain list holds the
        // focus itself and so has no child to name.
        return list && list->isEditable() ? child(1) : nullptr;
    }

    // Opening the entries, or closing them when they are open; and taking the focus, as any
    // control does.
    QStringList actionNames() const override {
        // The first two names do the same thing in doAction; the inherited ones, which Opens does
        // not know, are passed on to QAccessibleWidget there.
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    QString localizedActionDescription(const QString& action) const override {
        return Opens(action) ? QComboBox::tr("Open the combo box selection popup")
                             : QAccessibleWidget::localizedActionDescription(action);
    }
    void doAction(const QString& action) override {
        QComboBox* list = List();
        if (!list)
            return;
        if (!Opens(action))
            QAccessibleWidget::doAction(action);
        else if (list->view()->isVisible())
            list->hidePopup();
        else
            list->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The number of the current entry, for lists of numbers such as the game's.
    QVariant currentValue() const override {
        const QComboBox* list = List();
        // Without a current entry, or with one that is no number, the value stays an invalid
        // QVariant instead of a misleading 0.
        const std::optional<int> number =
            list && list->currentIndex() >= 0 ? NumberIn(list->currentText()) : std::nullopt;
        return number ? QVariant(*number) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        if (QComboBox* list = List()) {
            // The number is matched against the entries' text, not used as an index: 5 selects the
            // entry "5" wherever it stands. A number that is not listed changes nothing. Setting
            // the index emits currentIndexChanged but not activated, which Qt keeps for the user's
            // own choice.
            const int entry = list->findText(QString::number(value.toInt()));
            if (entry >= 0)
                list->setCurrentIndex(entry);
        }
    }
    QVariant minimumValue() const override { return Bound(false); }
    QVariant maximumValue() const override { return Bound(true); }
    QVariant minimumStepSize() const override { return 1; }

    // The entry as read-only text, without a caret or a selection of its own.
    QString text(int start, int end) const override {
        const QString entry = text(QAccessible::Value);
        // The start is clamped first because it is then the lower limit for the end, which keeps
        // the length from going negative. A negative end means the end of the text. For the entry
        // "12", (0, -1) gives "12", and (5, 1) becomes (2, 2) and gives an empty string.
        start = std::clamp(start, 0, static_cast<int>(entry.size()));
        end = std::clamp(end < 0 ? static_cast<int>(entry.size()) : end, start,
                         static_cast<int>(entry.size()));
        return entry.mid(start, end - start);
    }
    int characterCount() const override {
        // Measured on the same string that text(start, end) cuts from, so offsets and length
        // agree.
        return static_cast<int>(text(QAccessible::Value).size());
    }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // Reports the whole entry as one run without attributes. Both ends are set because the caller
    // reads them to learn how far the run reaches.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    // Null once the list is destroyed while a reader still holds the interface, which is why the
    // methods test it.
    QComboBox* List() const { return qobject_cast<QComboBox*>(object()); }
    static bool Opens(const QString& action) {
        return action == showMenuAction() || action == pressAction();
    }
    // The lowest or the highest number among the entries.
    QVariant Bound(bool highest) const {
        const QComboBox* list = List();
        // Starts empty rather than at 0, which would win as the lowest of a list of positive
        // numbers. Entries that are no numbers are passed over, and the rest compare as numbers,
        // not as text: "3", "10", "7" give 3 and 10. A list without numbers has no bound.
        std::optional<int> bound;
        for (int entry = 0; list && entry < list->count(); ++entry)
            if (const std::optional<int> number = NumberIn(list->itemText(entry));
                number && (!bound || (highest ? *number > *bound : *number < *bound)))
                bound = number;
        return bound ? QVariant(*bound) : QVariant();
    }
};

// A counter: a label named with its caption ("得分 300"), whose number is its value.
class CounterAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit CounterAccessible(QLabel* counter)
        : QAccessibleWidget(counter, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        const QLabel* counter = Counter();
        // The value is the bare number, while the name, set by ShowCounter, carries the caption as
        // well.
        if (t == QAccessible::Value && counter)
            return counter->text();
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override {
        const QLabel* counter = Counter();
        const std::optional<int> number = counter ? NumberIn(counter->text()) : std::nullopt;
        return number ? QVariant(*number) : QVariant();
    }
    // A counter is the game's to change.
    void setCurrentValue(const QVariant&) override {}
    // A counter has no limits to report, and the invalid QVariants say so.
    QVariant minimumValue() const override { return {}; }
    QVariant maximumValue() const override { return {}; }
    QVariant minimumStepSize() const override { return {}; }

private:
    QLabel* Counter() const { return qobject_cast<QLabel*>(object()); }
};

// Qt calls this for any object whose interface is not yet cached. Null means "not ours" and lets
// Qt go on to its other factories; an interface returned here belongs to Qt's cache.
QAccessibleInterface* RoleFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(RoleProperty);
    // No property means that SetRole was never called for the widget, so it keeps Qt's own
    // interface.
    if (!role.isValid())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    switch (const auto asked = static_cast<QAccessible::Role>(role.toInt())) {
    case QAccessible::Table:
        return new LabelTableAccessible(widget);
    case QAccessible::Cell:
    case QAccessible::ColumnHeader:
        // The role alone does not prove the widget's type. With a mismatch the widget falls back
        // to Qt's interface instead of being cast wrongly.
        if (auto* label = qobject_cast<QLabel*>(widget))
            return new LabelCellAccessible(label, asked);
        return nullptr;
    case QAccessible::ComboBox:
        if (auto* list = qobject_cast<QComboBox*>(widget))
            return new CaptionedListAccessible(list);
        return nullptr;
    case QAccessible::StaticText:
        if (auto* counter = qobject_cast<QLabel*>(widget))
            return new CounterAccessible(counter);
        return nullptr;
    default:
        // Roles that need no behaviour of their own, such as Graphic, Notification and Dialog, get
        // Qt's plain widget interface under the role asked for.
        return new QAccessibleWidget(widget, asked);
    }
}

void SetRole(QWidget& widget, QAccessible::Role role) {
    // The static's initialiser runs once, at the first role set, so no start-up call is needed and
    // later calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(RoleFactory);
        return true;
    }();
    (void)installed;
    // ShowCounter comes here at every update. Without this return, each one would throw away the
    // interface a screen reader is using.
    if (widget.property(RoleProperty) == static_cast<int>(role))
        return;
    widget.setProperty(RoleProperty, static_cast<int>(role));
    // A screen reader may have been told of the widget already, when its form set its
    // caption; that interface, Qt's own, is dropped, so that the next one is ours.
    if (QAccessibleInterface* told = QAccessible::queryAccessibleInterface(&widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(told));
}

} // namespace

// Turns a caption drawn for the screen into words: "下 一 个：" becomes "下一个" and "&Start game:"
// becomes "Start game". Only white space between two Han characters goes, so words in Latin
// letters stay apart.
QString SpokenText(const QString& caption) {
    static const QRegularExpression spread(QStringLiteral("(?<=\\p{Han})\\s+(?=\\p{Han})"));
    QString text = caption;
    // Drops an ampersand that has another character after it. Of a doubled one only the second
    // goes, so "A && B" is spoken as "A & B", as Qt would draw it.
    text.remove(QRegularExpression(QStringLiteral("&(?=[^&])")));
    text.replace(spread, QString());
    // Trimmed before the test, since padding after the colon would hide it, and once more at the
    // end, since a space may stand before it: "Score : " becomes "Score :", then "Score ", then
    // "Score". At most one colon is dropped.
    text = text.trimmed();
    if (text.endsWith(u':') || text.endsWith(u'：'))
        text.chop(1);
    return text.trimmed();
}

void NameByCaption(QWidget& control, QLabel& caption) {
    // Only a list needs the special interface; another control keeps Qt's and gets just the name.
    if (qobject_cast<QComboBox*>(&control))
        SetRole(control, QAccessible::ComboBox);
    // The name is a copy of the caption as it stands now; a caption changed later needs another
    // call.
    control.setAccessibleName(SpokenText(caption.text()));
    // The caption also labels the control, a relation a screen reader reads beside the name.
    // The captions carry no access key, so the buddy changes no key.
    caption.setBuddy(&control);
}

void ShowCounter(QLabel& counter, const QLabel& caption, const QString& number) {
    SetRole(counter, QAccessible::StaticText);
    // Compared before the label is overwritten. A game reports its counters together, and only
    // those that really changed should raise an event.
    const bool changed = counter.text() != number;
    counter.setText(number);
    counter.setAccessibleName(SpokenText(caption.text()) + u' ' + number);
    if (changed) {
        // Sent after the text and the name are set, so that a reader that answers the event by
        // asking back finds the new number.
        QAccessibleValueChangeEvent event(&counter, number.toInt());
        QAccessible::updateAccessibility(&event);
    }
}

void Announce(QWidget& window, const QString& text) {
    auto* notice =
        window.findChild<QWidget*>(QStringLiteral("Announcement"), Qt::FindDirectChildrenOnly);
    // With nothing to say and no earlier notice to withdraw, no widget is created. Otherwise the
    // notice is found again by its name, so a window has one and reuses it.
    if (!notice && text.isEmpty())
        return;
    if (!notice) {
        // An empty place, taking neither clicks nor the focus: the screen does not change.
        notice = new QWidget(&window);
        notice->setObjectName(QStringLiteral("Announcement"));
        notice->setGeometry(0, 0, 0, 0);
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        notice->setFocusPolicy(Qt::NoFocus);
        SetRole(*notice, QAccessible::Notification);
    }
    // A screen reader speaks a notification as it appears.
    notice->hide();
    // An empty text thus withdraws the last notice, as Block1 does when a new game starts.
    if (text.isEmpty())
        return;
    // Named while still hidden, because showing it is what makes a reader speak, and the text must
    // be in place by then.
    notice->setAccessibleName(text);
    notice->show();
}

void NameSurface(QWidget& surface, const QString& name) {
    SetRole(surface, QAccessible::Graphic);
    surface.setAccessibleName(name);
}

void SpeakAsDialog(QWidget& form) {
    SetRole(form, QAccessible::Dialog);
    // A name is set only where the spoken form differs from the text. Such a name is fixed from
    // then on, so the captions must be final before this call; the other buttons go on being read
    // by their text.
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>())
        if (const QString spoken = SpokenText(button->text()); spoken != button->text())
            button->setAccessibleName(spoken);
    // A label with nothing to speak, such as a blank one or a lone colon, gets no name.
    for (QLabel* label : form.findChildren<QLabel*>())
        if (const QString spoken = SpokenText(label->text());
            !spoken.isEmpty() && spoken != label->text())
            label->setAccessibleName(spoken);
}

void SpeakAsTable(const QString& name, const QList<QLabel*>& headers,
                  const QList<QList<QLabel*>>& rows) {
    if (headers.isEmpty() || !headers.front()->parentWidget())
        return;
    // The first header's parent stands for that of every label: the geometries below are joined as
    // places in one widget, so the labels must be siblings.
    QWidget* parent = headers.front()->parentWidget();
    QList<QLabel*> labels = headers;
    for (const QList<QLabel*>& row : rows)
        labels += row;
    // Grows to the smallest rectangle around the labels; a null rectangle joined with another
    // gives the other, so no first case is needed.
    QRect area;
    for (const QLabel* label : labels)
        area |= label->geometry();
    // The container paints nothing and takes no clicks: the window's rules show through it.
    auto* container = new QWidget(parent);
    container->setObjectName(QStringLiteral("Table"));
    container->setGeometry(area);
    container->setAttribute(Qt::WA_TransparentForMouseEvents);
    container->setAttribute(Qt::WA_NoSystemBackground);
    for (QLabel* label : labels) {
        // Shifts the label by the container's corner so that it stays put on the screen: with the
        // area at (20, 60), a label at (50, 80) moves to (30, 20) inside it.
        const QRect place = label->geometry().translated(-area.topLeft());
        // Has to be read before setParent, which hides the widget. isVisibleTo rather than
        // isVisible, because a window still under construction is not shown yet and isVisible
        // would be false for each label.
        const bool shown = label->isVisibleTo(parent);
        label->setParent(container);
        label->setGeometry(place);
        label->setVisible(shown);
    }
    // Not leaked: the container owns it. It is attached before the roles are set, so that the
    // interfaces built for them find their grid.
    new LabelGrid(*container, headers, rows);
    SetRole(*container, QAccessible::Table);
    container->setAccessibleName(name);
    // Set only after the move, since a header or cell looks for its table in its parent.
    for (QLabel* header : headers)
        SetRole(*header, QAccessible::ColumnHeader);
    for (const QList<QLabel*>& row : rows)
        for (QLabel* cell : row)
            SetRole(*cell, QAccessible::Cell);
    // A child added to a window that is already visible stays hidden until shown, and the labels
    // inside would stay hidden with it.
    container->show();
}
