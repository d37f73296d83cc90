#include "ForeignWindow.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

// Another program's window on the test desktop, from an X connection of its own, as a browser's is.
class TOtherProgram
{
public:
    // Made with its class and shown, or (`shown` false) only made, its other marks still to come.
    explicit TOtherProgram(const QByteArray &windowClass, bool shown = true)
        : FX(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(FX)).data;
        FWindow = xcb_generate_id(FX);
        const uint32_t background[] = {screen->white_pixel};
        xcb_create_window(FX, XCB_COPY_FROM_PARENT, FWindow, screen->root, 100, 100, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, background);
        const QByteArray value = "page" + QByteArray(1, '\0') + windowClass + QByteArray(1, '\0');
        xcb_change_property(FX, XCB_PROP_MODE_REPLACE, FWindow, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(value.size()), value.constData());
        if (shown)
            map();
        xcb_flush(FX);
    }
    ~TOtherProgram() { xcb_disconnect(FX); }

    // _NET_WM_PID, and the window type: normal, or a helper window's (none).
    void mark(quint32 pid, bool normal, const QByteArray &title = "about:blank#mark-1")
    {
        xcb_change_property(FX, XCB_PROP_MODE_REPLACE, FWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(title.size()), title.constData());
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        xcb_change_property(FX, XCB_PROP_MODE_REPLACE, FWindow, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        if (normal) {
            const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE_NORMAL");
            xcb_change_property(FX, XCB_PROP_MODE_REPLACE, FWindow, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                                &type);
        }
        xcb_flush(FX);
    }
    void map()
    {
        xcb_map_window(FX, FWindow);
        xcb_flush(FX);
    }
    // Whether the window manager has taken it on (listed it among its clients).
    bool managed()
    {
        xcb_get_property_reply_t *list
            = xcb_get_property_reply(FX,
                                     xcb_get_property(FX, 0, xcb_setup_roots_iterator(xcb_get_setup(FX)).data->root,
                                                      atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096),
                                     nullptr);
        bool found = false;
        if (list && list->format == 32) {
            const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(list));
            found = std::find(windows, windows + xcb_get_property_value_length(list) / 4, FWindow)
                != windows + xcb_get_property_value_length(list) / 4;
        }
        std::free(list);
        return found;
    }

    quintptr window() const { return FWindow; }
    void unmap()
    {
        xcb_unmap_window(FX, FWindow);
        xcb_flush(FX);
    }
    void move(int x, int y)
    {
        // The server reads the values in the order of the mask bits, x before y.
        const uint32_t values[] = {uint32_t(x), uint32_t(y)};
        xcb_configure_window(FX, FWindow, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(FX);
    }
    // Parent, place, size and map state as the server has them now.
    QString state() const
    {
        // Each reply call blocks until the server answers and gives null on failure, hence the
        // fallback values below. The replies are allocated for the caller, who frees them; freeing
        // null does nothing.
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(FX, xcb_query_tree(FX, FWindow), nullptr);
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(FX, xcb_get_geometry(FX, FWindow), nullptr);
        xcb_get_window_attributes_reply_t *a
            = xcb_get_window_attributes_reply(FX, xcb_get_window_attributes(FX, FWindow), nullptr);
        const QString text = QStringLiteral("parent %1 at %2,%3 %4x%5 map %6")
                                 .arg(tree ? tree->parent : 0)
                                 .arg(g ? g->x : -1)
                                 .arg(g ? g->y : -1)
                                 .arg(g ? g->width : 0)
                                 .arg(g ? g->height : 0)
                                 .arg(a ? a->map_state : -1);
        std::free(tree);
        std::free(g);
        std::free(a);
        return text;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply
            = xcb_intern_atom_reply(FX, xcb_intern_atom(FX, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    xcb_connection_t *FX;
    xcb_window_t FWindow;
};

// Another program's window placed inside ours stays there, shown, at our size, whatever it or the window
// manager does to it afterwards.
class TestForeignWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> FHost; // a window of ours, shown, for the other program's window to go in

    // The window manager lets a window go a little later, and on a busy machine may undo more after one
    // hold has put things back (a map request it had before we took the window frames it again): held,
    // as the host does, until a hold finds nothing to put back. Each step looks once, since a hold that
    // puts something back changes what the next look sees.
    static bool HoldUntilHeld(TOtherProgram &other, const QWidget &host)
    {
        const QString held
            = QStringLiteral("parent %1 at 0,0 400x300 map %2").arg(host.winId()).arg(XCB_MAP_STATE_VIEWABLE);
        QDeadlineTimer deadline(15000);
        while (!ForeignWindow::Hold(other.window(), host.winId(), QSize(400, 300)) || other.state() != held) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
        return true;
    }

private Q_SLOTS:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("X11 only");
        FHost = std::make_unique<QWidget>();
        FHost->setAttribute(Qt::WA_NativeWindow);
        FHost->resize(400, 300);
        FHost->show();
        QVERIFY(QTest::qWaitForWindowExposed(FHost.get()));
    }
    void cleanup() { FHost.reset(); }

    void heldInside_data()
    {
        QTest::addColumn<QString>("undo");
        QTest::newRow("unmapped") << QStringLiteral("unmap");
        QTest::newRow("moved") << QStringLiteral("move");
    }

    void heldInside()
    {
        QFETCH(QString, undo);
        QWidget &host = *FHost;

        const QByteArray windowClass = "ZorvekForeignTest" + QByteArray::number(QCoreApplication::applicationPid());
        TOtherProgram other(windowClass);
        // Shown on the desktop first, as a browser's window that was not caught.
        QTRY_VERIFY(other.state().endsWith(QStringLiteral("map %1").arg(XCB_MAP_STATE_VIEWABLE)));
        const quintptr found = other.window();

        const QSize size(400, 300);
        const QString held
            = QStringLiteral("parent %1 at 0,0 400x300 map %2").arg(host.winId()).arg(XCB_MAP_STATE_VIEWABLE);
        ForeignWindow::Embed(found, host.winId(), size);
        const auto holdUntilHeld = [&] { return HoldUntilHeld(other, host); };
        QVERIFY2(holdUntilHeld(), qPrintable(other.state()));

        if (undo == QLatin1String("unmap"))
            other.unmap();
        else
            other.move(7, 9);
        QTRY_VERIFY(other.state() != held);
        QVERIFY(!ForeignWindow::Hold(found, host.winId(), size));
        QVERIFY2(holdUntilHeld(), qPrintable(other.state()));
    }

    // The browser's page window is told from the rest by its class, its process and its type; taken as it
    // is made, before it is shown, the window manager never takes it on. One shown already is found too.
    void caughtAsMade_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<bool>("caught");
        QTest::newRow("marked, then shown") << QStringLiteral("marked") << true;
        QTest::newRow("shown before the catch") << QStringLiteral("shown") << true;
        QTest::newRow("another process's") << QStringLiteral("other pid") << false;
        QTest::newRow("a helper window") << QStringLiteral("helper") << false;
        QTest::newRow("another page's") << QStringLiteral("other page") << false;
    }

    void caughtAsMade()
    {
        QFETCH(QString, made);
        QFETCH(bool, caught);
        QWidget &host = *FHost;

        const quint32 pid = 4000000 + quint32(QCoreApplication::applicationPid()); // no process's
        const QByteArray windowClass = "ZorvekCatchTest" + QByteArray::number(QCoreApplication::applicationPid());
        std::unique_ptr<TOtherProgram> other;
        if (made == QLatin1String("shown")) {
            other = std::make_unique<TOtherProgram>(windowClass);
            other->mark(pid, true);
            QTRY_VERIFY(other->managed());
        }
        quintptr found = 0;
        TForeignWindowCatch catcher(
            pid, windowClass, "mark-1",
            [&](quintptr window) {
                QCOMPARE(found, quintptr(0));
                found = window;
                ForeignWindow::Embed(window, host.winId(), QSize(400, 300));
            },
            nullptr);
        if (!other) {
            other = std::make_unique<TOtherProgram>(windowClass, false);
            // Its marks after it is made, as a browser sets them.
            QTest::qWait(50);
            other->mark(made == QLatin1String("other pid") ? pid + 1 : pid, made != QLatin1String("helper"),
                        made == QLatin1String("other page") ? "about:blank#mark-2" : "about:blank#mark-1");
        }
        if (!caught) {
            // The window that is ours, made after it, is caught, and it alone.
            TOtherProgram ours(windowClass, false);
            ours.mark(pid, true);
            QTRY_COMPARE(found, ours.window());
            return;
        }
        QTRY_COMPARE(found, other->window());
        other->map();
        const QString held
            = QStringLiteral("parent %1 at 0,0 400x300 map %2").arg(host.winId()).arg(XCB_MAP_STATE_VIEWABLE);
        // A window shown before is let go by the window manager a little later, as the host holds it.
        QVERIFY2(HoldUntilHeld(*other, host), qPrintable(other->state()));
        if (made == QLatin1String("marked")) {
            // Never framed: the window manager would have listed it the moment it took it on.
            QVERIFY(!QTest::qWaitFor([&] { return other->managed(); }, 500));
            QCOMPARE(other->state(), held);
        }
    }

    // Parked from a thread of its own, while our event loop is busy (building a window of ours): before the
    // program shows it, which would give it to the window manager. One framed late even so (the window
    // manager had its map request first) is taken back, and the window manager told to let go.
    void parkedAsMade()
    {
        const quint32 pid = 4100000 + quint32(QCoreApplication::applicationPid()); // no process's
        const QByteArray windowClass = "ZorvekParkTest" + QByteArray::number(QCoreApplication::applicationPid());
        const quintptr parking = ForeignWindow::HiddenParent();
        TForeignWindowParking parked(pid, windowClass, parking);
        TOtherProgram other(windowClass, false);
        other.mark(pid, true);
        const QString inParking = QStringLiteral("parent %1 ").arg(parking);
        // No event of ours handled from here on.
        QDeadlineTimer deadline(5000);
        while (!other.state().startsWith(inParking) && !deadline.hasExpired())
            QThread::msleep(5);
        QVERIFY2(other.state().startsWith(inParking), qPrintable(other.state()));
        other.map();
        QVERIFY(!QTest::qWaitFor([&] { return other.managed(); }, 500));

        // A late window manager's frame, from a connection of its own that hears what the root is told.
        xcb_connection_t *manager = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(manager)).data->root;
        const uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(manager, root, XCB_CW_EVENT_MASK, events);
        const xcb_window_t frame = xcb_generate_id(manager);
        xcb_create_window(manager, XCB_COPY_FROM_PARENT, frame, root, 0, 0, 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_reparent_window(manager, xcb_window_t(other.window()), frame, 0, 0);
        xcb_flush(manager);
        bool told = false;
        deadline = QDeadlineTimer(5000);
        while (!told && !deadline.hasExpired()) {
            xcb_generic_event_t *event = xcb_poll_for_event(manager);
            if (!event) {
                QThread::msleep(5);
                continue;
            }
            const auto *unmap = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
            told = event->response_type == (XCB_UNMAP_NOTIFY | 0x80) && unmap->window == other.window();
            std::free(event);
        }
        xcb_disconnect(manager);
        QVERIFY2(told, "no withdrawal told to the window manager");
        QTRY_VERIFY2(other.state().startsWith(inParking), qPrintable(other.state()));
    }
};

QTEST_MAIN(TestForeignWindow)
#include "tst_foreignwindow.moc"
