"""The demo and the example application as a screen reader meets them, through AT-SPI (pyatspi).

Run by .ci/a11y, inside a D-Bus session with the accessibility bus and on an X display. Every
wait polls with a deadline; a failure names what the reader could not find.

    a11y.py DEMO [EXAMPLE]       the checks (the demo on both toolkits, the Widgets example)
    a11y.py --qml-example PROGRAM...   the checks of the QML example, run as PROGRAM...
    a11y.py --dump PROGRAM...    prints what a reader sees of PROGRAM
"""

import contextlib
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# How long one thing may take to appear; the whole run is bounded by .ci/a11y.
WAIT_SECONDS = 20


class NotFound(Exception):
    pass


def pump(seconds):
    """Lets AT-SPI messages and events arrive for a moment."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.01)


def wait_for(what, probe, seconds=WAIT_SECONDS):
    """Polls probe() until it gives something; fails naming `what` after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = probe()
        except GLib.GError:  # an object that went away while it was read
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            raise NotFound(f"the reader could not find {what} within {seconds} s")
        pump(0.05)


def expect(holds, what):
    if not holds:
        raise NotFound(what)


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)


def text_of(node):
    return node.queryText().getText(0, -1)


def find(root, what, test):
    return wait_for(what, lambda: next((d for d in descendants(root) if test(d)), None))


def labelled_by(node, label):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            targets = (relation.getTarget(i) for i in range(relation.getNTargets()))
            if any(t.name.rstrip(":") == label.rstrip(":") for t in targets):
                return True
    return False


def editable_text(root, caption):
    return find(root, f'an editable text named "{caption}"',
                lambda d: d.getRole() == pyatspi.ROLE_TEXT and d.name == caption
                and pyatspi.STATE_EDITABLE in d.getState().getStates())


def value_of(node):
    value = node.queryValue()
    return value.currentValue, value.minimumValue, value.maximumValue


def one_object(node, what):
    expect(node.childCount == 0,
           f"{what} has {node.childCount} inner parts in the tree "
           f"({', '.join(c.getRoleName() for c in node)}); a reader announces it more than once")


@contextlib.contextmanager
def started(argv):
    """The program's application on the accessibility bus, while the program runs."""
    program = subprocess.Popen(argv)
    title = argv[0]

    def application():
        if program.poll() is not None:
            raise NotFound(f"{title} ended (exit code {program.returncode}) before a reader found it")
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == program.pid and app.childCount > 0:
                return app
        return None

    try:
        yield wait_for(f"the application of {title} on the accessibility bus", application)
    finally:
        program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


class ValueEvents:
    """The value events a reader hears."""

    def __init__(self):
        self.heard = []
        pyatspi.Registry.registerEventListener(self.heard.append, "object:property-change:accessible-value")

    def close(self):
        pyatspi.Registry.deregisterEventListener(self.heard.append, "object:property-change:accessible-value")

    def wait_after(self, what, change, node, value):
        """Makes `change(value)` happen until `node` is heard to hold `value`: Qt sends an event
        only once it knows that a reader listens, which it learns in its own time."""
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            self.heard.clear()
            change(value)
            try:
                return wait_for(what, lambda: any(e.source == node for e in self.heard)
                                and node.queryValue().currentValue == value, seconds=2)
            except NotFound:
                value += 1
        raise NotFound(f"the reader could not find {what} within {WAIT_SECONDS} s")


def check_demo(path):
    with started([path]) as app:
        bar = find(app, "a progress bar", lambda d: d.getRole() == pyatspi.ROLE_PROGRESS_BAR)
        one_object(bar, "the progress bar")
        expect(value_of(bar) == (0, 0, 100), f"the progress bar reads {value_of(bar)}, not 0 in 0 to 100")
        print(f"a11y: demo: progress bar \"{bar.name}\", value {value_of(bar)}")

        name = editable_text(app, "Click to type a name")
        one_object(name, "the name field")
        expect(labelled_by(name, "Name (text)"), 'the name field is not labelled by "Name (text):"')
        date = find(app, 'an editable text labelled "Date (calendar):"',
                    lambda d: d.getRole() == pyatspi.ROLE_TEXT and labelled_by(d, "Date (calendar)"))
        one_object(date, "the date field")
        expect(date.name == text_of(date) != "", f'the date field is named "{date.name}" and holds "{text_of(date)}"')
        group = find(app, 'the group "Edit fields (Fieldlet)"', lambda d: d.name == "Edit fields (Fieldlet)")
        shown = sorted(c.getRoleName() for c in group)
        expect(shown == ["label", "label", "text", "text"],
               f"the group of the fields holds {shown}, not two labels and two fields")
        print(f'a11y: demo: fields "{name.name}" and "{date.name}", one object each, labelled by their captions')

        log = find(app, 'the event log, a text named "Events the host receives"',
                   lambda d: d.getRole() == pyatspi.ROLE_TEXT and d.name.startswith("Events the host receives"))
        name.queryEditableText().setTextContents("Ada")
        wait_for("the TextChange of the name field in the demo's event log", lambda: "name: TextChange" in text_of(log))
        expect(text_of(name) == "Ada", f'the name field holds "{text_of(name)}" after it was set to "Ada"')
        wait_for('the name field renamed "Ada" by the demo\'s handler', lambda: name.name == "Ada")
        print('a11y: demo: the text set through EditableText raised TextChange: '
              + next(line for line in text_of(log).splitlines() if "name: TextChange" in line))

        slider = find(app, 'the slider labelled "Value:"',
                      lambda d: d.getRole() == pyatspi.ROLE_SLIDER and labelled_by(d, "Value"))
        value_event_through_slider("demo", slider, bar)


def value_event_through_slider(window, slider, bar):
    """The slider moved through its Value interface: the demo sets the bar, and the bar's value event
    reaches the reader."""
    events = ValueEvents()
    try:
        events.wait_after("the progress bar's value event after the demo set a new value",
                          lambda v: setattr(slider.queryValue(), "currentValue", v), bar, 30)
    finally:
        events.close()
    print(f"a11y: {window}: the value event arrived; the bar reads {value_of(bar)}")


def check_quick_demo(path):
    """The same window on Qt Quick (demo --quick): the module's own accessible objects."""
    with started([path, "--quick"]) as app:
        bar = find(app, "a progress bar", lambda d: d.getRole() == pyatspi.ROLE_PROGRESS_BAR)
        one_object(bar, "the progress bar")
        expect(value_of(bar)[1:] == (0, 100), f"the progress bar reads {value_of(bar)}, not a value in 0 to 100")
        print(f"a11y: quick demo: progress bar \"{bar.name}\", value {value_of(bar)}")

        name = editable_text(app, "Click to type a name")
        one_object(name, "the name field")
        date = find(app, "the date field, an editable text named by the date it holds",
                    lambda d: d.getRole() == pyatspi.ROLE_TEXT and d.name != "" and d.name[:1].isdigit())
        one_object(date, "the date field")
        expect(date.name == text_of(date), f'the date field is named "{date.name}" and holds "{text_of(date)}"')
        print(f'a11y: quick demo: fields "{name.name}" and "{date.name}", one object each')

        log = find(app, "the event log, a read-only text",
                   lambda d: d.getRole() == pyatspi.ROLE_TEXT and pyatspi.STATE_READ_ONLY in d.getState().getStates())
        name.queryEditableText().setTextContents("Ada")
        wait_for("the text change of the name field in the demo's event log",
                 lambda: 'name: textChanged, the text is now "Ada"' in text_of(log))
        expect(text_of(name) == "Ada", f'the name field holds "{text_of(name)}" after it was set to "Ada"')
        print("a11y: quick demo: the text set through EditableText reached the log as the field's text change")

        # A date in another form is refused: the date stays, and the application hears why.
        shown = text_of(date)
        date.queryEditableText().setTextContents("next week")
        wait_for("the refusal of the date field in the demo's event log",
                 lambda: "date: AccessibleText failed with error 380" in text_of(log))
        expect(text_of(date) == shown, f'the date field holds "{text_of(date)}" after a refused edit, not "{shown}"')
        print("a11y: quick demo: a date in another form was refused and the date kept")

        slider = find(app, "the value slider", lambda d: d.getRole() == pyatspi.ROLE_SLIDER)
        value_event_through_slider("quick demo", slider, bar)


def check_example(path):
    with started([path]) as app:
        bar = find(app, "a progress bar", lambda d: d.getRole() == pyatspi.ROLE_PROGRESS_BAR)
        one_object(bar, "the progress bar")
        expect(value_of(bar) == (0, 0, 8), f"the progress bar reads {value_of(bar)}, not 0 in 0 to 8")
        name = editable_text(app, "Click to type a name")
        one_object(name, "the name field")
        expect(labelled_by(name, "Name"), 'the name field is not labelled by "Name:"')
        print(f"a11y: example: progress bar \"{bar.name}\" {value_of(bar)}, field \"{name.name}\"")

        name.queryEditableText().setTextContents("Ada")
        wait_for('the name field holding "Ada" after it was set through EditableText', lambda: text_of(name) == "Ada")
        password = find(app, "the password box", lambda d: d.getRole() == pyatspi.ROLE_PASSWORD_TEXT)
        events = ValueEvents()
        try:
            events.wait_after("the progress bar's value event after a password was typed",
                              lambda v: password.queryEditableText().setTextContents("x" * v), bar, 3)
        finally:
            events.close()
        print(f"a11y: example: the field took \"Ada\"; the bar's value event arrived, it reads {value_of(bar)}")


def check_qml_example(argv):
    """The QML example application (examples/qml-app): the items as a QML application has them."""
    with started(argv) as app:
        bar = find(app, "a progress bar", lambda d: d.getRole() == pyatspi.ROLE_PROGRESS_BAR)
        one_object(bar, "the progress bar")
        expect(value_of(bar) == (40, 0, 100), f"the progress bar reads {value_of(bar)}, not 40 in 0 to 100")
        name = editable_text(app, "Click to type a name")
        one_object(name, "the name field")
        print(f'a11y: QML example: progress bar "{bar.name}" {value_of(bar)}, field "{name.name}"')

        name.queryEditableText().setTextContents("Ada")
        wait_for('the name field holding "Ada" after it was set through EditableText', lambda: text_of(name) == "Ada")

        # The locked field: read, not editable, and no edit to make.
        locked = find(app, 'the locked field "Read only"', lambda d: d.getRole() == pyatspi.ROLE_TEXT and d.name == "Read only")
        states = locked.getState().getStates()
        expect(pyatspi.STATE_READ_ONLY in states and pyatspi.STATE_EDITABLE not in states,
               "the locked field is not read-only for a reader")
        try:
            locked.queryEditableText()
            raise NotFound("the locked field offers an edit to a reader")
        except NotImplementedError:
            pass
        print('a11y: QML example: the field took "Ada"; the locked field is read-only and offers no edit')


def dump(node, depth=0):
    extra = ""
    with contextlib.suppress(NotImplementedError):
        extra += " value %s/%s/%s" % value_of(node)
    with contextlib.suppress(NotImplementedError):
        extra += f" text {text_of(node)!r}"
    if pyatspi.STATE_SHOWING not in node.getState().getStates():
        extra += " (not showing)"
    print("  " * depth + f"{node.getRoleName()} {node.name!r}{extra}")
    for child in node:
        if child is not None:
            dump(child, depth + 1)


def main(argv):
    try:
        if argv[:1] == ["--qml-example"]:
            check_qml_example(argv[1:])
            print("a11y: the QML example's controls are one object each, read and set by a reader")
            return 0
        if argv[:1] == ["--dump"]:
            with started(argv[1:]) as app:
                wait_for("the window's contents", lambda: any(True for _ in descendants(app)))
                pump(1)  # the window lays itself out
                dump(app)
            return 0
        if not 1 <= len(argv) <= 2:
            print(__doc__, file=sys.stderr)
            return 2
        check_demo(argv[0])
        check_quick_demo(argv[0])
        if len(argv) == 2:
            check_example(argv[1])
    except NotFound as failure:
        print(f"a11y: FAILED: {failure}", file=sys.stderr)
        return 1
    print("a11y: a screen reader finds every control as one object, reads it, sets it and hears its changes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
