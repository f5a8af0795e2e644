#!/usr/bin/python3
"""Every question a screen reader can send, asked of every object of each
window of the running application: each method of each interface the
platform's bridge says an object has (its own introspection), with
arguments at the ends of their ranges, huge, negative, missing, one too
many and of the wrong type, drawn from a fixed seed; and its properties'
Get, Set and GetAll with every name known and random ones, of every
interface; keys are typed into the calculator meanwhile. Fails when the application ends or a question is
left unanswered for 5 s; an error is an answer.

    reader_questions.py --pid PID --window XID [--seed N]

Run by reader_questions.sh inside a virtual X server, a private D-Bus
session and its accessibility bus, with the application started.
"""
import argparse
import os
import random
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ElementTree

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

APPLICATION = "Orvane-Q7N Classic"
ANSWER_WITHIN_MS = 5000
# Questions on their way at once: few enough that the last of them is
# answered well within the time allowed.
IN_FLIGHT = 8
ATSPI = "org.a11y.atspi."
PROPERTIES = "org.freedesktop.DBus.Properties"
NULL_PATH = "/org/a11y/atspi/null"
INT_MAX, INT_MIN, UINT_MAX = 2**31 - 1, -(2**31), 2**32 - 1

# Of each kind of object, those asked each method with every kind of
# arguments, those asked each method once, and those asked a few methods
# (the rows of long lists); the rest of a kind are not asked.
WHOLE_OF_A_KIND = 2
EACH_METHOD_OF_A_KIND = 12
SAMPLED_OF_A_KIND = 40
SAMPLED = 4
# The errors of a question refused as it stands, which one asked with the
# arguments the bridge introspects must not get.
REFUSALS = ("Error.InvalidArgs", "Error.UnknownMethod")

# Every interface of AT-SPI, whether an object lists it or not: a property
# question may name any.
INTERFACES = [ATSPI + name for name in (
    "Accessible", "Application", "Component", "Action", "Text", "EditableText", "Value", "Table", "TableCell",
    "Selection", "Hypertext", "Hyperlink", "Image", "Document", "Collection")]
# Property questions of every name known asked of the first object of a
# kind; of the others, this many at random, and of those past the sampled
# ones (the rows of long lists) fewer.
PROPERTY_SAMPLE = 12
PROPERTY_GLIMPSE = 2

# Keys typed meanwhile: digits, the point, ENTER, +, -, x and CLX, which
# open no window and raise no alert.
TYPED_KEYS = list("0123456789") + ["period", "Return", "plus", "minus", "asterisk", "BackSpace"]


class Failed(Exception):
    pass


class Questions:
    def __init__(self, pid, seed):
        self.pid = pid
        self.random = random.Random(seed)
        self.asked = 0
        self.objects = 0
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), 0, ANSWER_WITHIN_MS, None).unpack()[0]
        flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
        self.bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
        self.name, self.root = self.find_application()
        self.interfaces = {}
        self.kinds = {}
        self.sampled = 0
        # Every name met: methods, properties, and methods' names without
        # their Get or Set, as the bridge turns a property's name into one.
        self.names = set()

    # Running: neither gone nor ended and not yet waited for.
    def alive(self):
        try:
            with open("/proc/%d/stat" % self.pid) as stat:
                return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
        except OSError:
            return False

    def find_application(self):
        for _ in range(100):
            children = self.bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                          ATSPI + "Accessible", "GetChildren", None, None, 0, ANSWER_WITHIN_MS,
                                          None).unpack()[0]
            for name, path in children:
                try:
                    if self.property(name, path, "Accessible", "Name") == APPLICATION:
                        return name, path
                except GLib.Error:
                    pass
            time.sleep(0.1)
        raise Failed("the application is not on the accessibility bus")

    def property(self, name, path, interface, member):
        reply = self.bus.call_sync(name, path, PROPERTIES, "Get", GLib.Variant("(ss)", (ATSPI + interface, member)),
                                   None, 0, ANSWER_WITHIN_MS, None)
        return reply.unpack()[0]

    def failure(self, asked, message):
        if "Timeout" in message or "NoReply" in message or "disconnected" in message.lower():
            time.sleep(0.5)
            if not self.alive():
                return "the application ended on " + asked
            return "no answer within %d s to %s: %s" % (ANSWER_WITHIN_MS // 1000, asked, message)
        return None

    @staticmethod
    def described(question):
        path, interface, member, _, arguments = question
        shown = [repr(a) if not isinstance(a, str) or len(a) < 40 else "'%s...' (%d)" % (a[:8], len(a))
                 for a in arguments]
        return "%s.%s(%s) of %s" % (interface, member, ", ".join(shown), path)

    # A question asked as a reader asks it; an error is an answer, silence
    # or a vanished application is a failure.
    def ask(self, path, interface, member, signature, arguments):
        self.asked += 1
        parameters = GLib.Variant("(" + signature + ")", tuple(arguments)) if signature is not None else None
        try:
            reply = self.bus.call_sync(self.name, path, interface, member, parameters, None, 0, ANSWER_WITHIN_MS,
                                       None)
            return reply.unpack() if reply is not None else ()
        except GLib.Error as error:
            failed = self.failure(self.described((path, interface, member, signature, arguments)), error.message)
            if failed:
                raise Failed(failed)
            return None

    # Many questions at once, a few of them on their way at a time, as
    # readers ask them: each is answered, or the first left without an
    # answer fails. Returns each question's error (None for none) and answer.
    def ask_all(self, questions):
        context = GLib.MainContext.default()
        errors = [None] * len(questions)
        answers = [None] * len(questions)
        state = {"next": 0, "waiting": 0}

        def answered(connection, result, at):
            try:
                answers[at] = connection.call_finish(result).unpack()
            except GLib.Error as error:
                errors[at] = error.message
            state["waiting"] -= 1

        while state["next"] < len(questions) or state["waiting"]:
            while state["next"] < len(questions) and state["waiting"] < IN_FLIGHT:
                at = state["next"]
                path, interface, member, signature, arguments = questions[at]
                parameters = GLib.Variant("(" + signature + ")", tuple(arguments)) if signature else None
                self.bus.call(self.name, path, interface, member, parameters, None, 0, ANSWER_WITHIN_MS, None,
                              answered, at)
                state["next"] += 1
                state["waiting"] += 1
            context.iteration(True)
        self.asked += len(questions)
        for question, error in zip(questions, errors):
            if error is not None:
                failed = self.failure(self.described(question), error)
                if failed:
                    raise Failed(failed)
        return errors, answers

    def asked_quietly(self, path, interface, member, signature=None, arguments=()):
        return self.ask(path, ATSPI + interface, member, signature, arguments)

    def children(self, path):
        answer = self.asked_quietly(path, "Accessible", "GetChildren")
        return [child for child in answer[0] if child[1] != NULL_PATH] if answer else []

    # The objects below `path`, `path` first, level by level.
    def walk(self, path):
        found = [path]
        level = [path]
        for _ in range(24):
            _, answers = self.ask_all([(p, ATSPI + "Accessible", "GetChildren", "", ()) for p in level])
            level = [child for answer in answers if answer for _, child in answer[0] if child != NULL_PATH]
            found += level
            if not level:
                break
        return found

    # The bridge's own word of what an object with these interfaces
    # answers: ({interface: {member: ([in-types], [names])}}, {interface: [properties]}).
    def methods_of(self, path, served):
        key = tuple(sorted(served))
        if key not in self.interfaces:
            xml = self.ask(path, "org.freedesktop.DBus.Introspectable", "Introspect", None, ())
            methods = {}
            properties = {}
            if xml:
                node = ElementTree.fromstring(xml[0])
                for interface in node.iter("interface"):
                    name = interface.get("name")
                    for method in interface.findall("method"):
                        arguments = [a for a in method.findall("arg") if a.get("direction", "in") == "in"]
                        methods.setdefault(name, {})[method.get("name")] = (
                            [a.get("type") for a in arguments], [a.get("name") or "" for a in arguments])
                    for prop in interface.findall("property"):
                        properties.setdefault(name, []).append((prop.get("name"), prop.get("type"),
                                                                prop.get("access")))
            # Served though the introspection leaves it out.
            methods.setdefault(ATSPI + "Accessible", {})["GetInterfaces"] = ([], [])
            self.interfaces[key] = (methods, properties)
            for interface in methods:
                for member in methods[interface]:
                    self.names |= {member, member[3:] if member[:3] in ("Get", "Set") else member}
            self.names |= {p[0] for interface in properties for p in properties[interface]}
        return self.interfaces[key]

    # The counts an object's indexes run to: children, actions, characters,
    # rows, columns and cells.
    def counts_of(self, path, methods):
        counts = set()
        for interface, member in (("Accessible", "ChildCount"), ("Action", "NActions"), ("Text", "CharacterCount"),
                                  ("Table", "NRows"), ("Table", "NColumns")):
            if ATSPI + interface in methods:
                answer = self.ask(path, PROPERTIES, "Get", "ss", (ATSPI + interface, member))
                if answer:
                    counts.add(int(answer[0]))
        if len(counts) > 1:
            counts.add(max(counts) * min(counts))
        return counts

    def integers(self, counts):
        pool = {0, 1, 2, -1, -2, INT_MAX, INT_MIN, INT_MAX - 1, 2**30}
        for count in counts:
            pool |= {count - 1, count, count + 1}
        return sorted(v for v in pool if INT_MIN <= v <= INT_MAX)

    def value(self, kind, counts, names):
        if kind == "i":
            return self.random.choice(self.integers(counts))
        if kind == "u":
            return self.random.choice([0, 1, 2, 3, 4, 5, 31, 2**31, UINT_MAX])
        if kind == "n":
            return self.random.choice([0, 1, -1, 2**15 - 1, -(2**15)])
        if kind == "q":
            return self.random.choice([0, 1, 2**16 - 1])
        if kind == "b":
            return self.random.choice([True, False])
        if kind == "d":
            return self.random.choice([0.0, 1.0, -1.0, 1e308, -1e308, 0.5, float("nan"), float("inf")])
        if kind == "s":
            return self.random.choice(names + ["", "x", "é\u2028", "x" * 70000])
        if kind == "v":
            return GLib.Variant(*self.random.choice([("i", 5), ("d", 1e300), ("s", "x"), ("b", True),
                                                     ("u", UINT_MAX), ("(so)", (self.name, NULL_PATH))]))
        if kind == "(so)":
            return (self.name, self.random.choice([NULL_PATH, self.root, "/x"]))
        raise Failed("no arguments known for type " + kind)

    # The argument lists asked of one method: at the ends, at random, too
    # few, one too many and of the wrong type.
    def argument_lists(self, types, counts, names):
        if not types:
            return [([], []), (["i"], [7])]

        def same(choice):
            return [choice(t) for t in types]
        ends = {"i": [0, INT_MAX, -1, INT_MIN], "u": [0, UINT_MAX, 2, 2**31], "n": [0, 2**15 - 1, -1, -(2**15)],
                "q": [0, 2**16 - 1, 1, 2], "b": [False, True, True, False], "d": [0.0, 1e308, -1.0, -1e308],
                "s": ["", "x" * 70000, "-1", "é"]}
        lists = []
        for end in range(4):
            lists.append((types, same(lambda t: ends[t][end] if t in ends else self.value(t, counts, names))))
        for _ in range(3):
            lists.append((types, same(lambda t: self.value(t, counts, names))))
        full = same(lambda t: self.value(t, counts, names))
        lists.append((types[:-1], full[:-1]))
        lists.append(([], []))
        lists.append((types + ["i"], full + [7]))
        wrong = "s" if types[0] != "s" else "i"
        lists.append(([wrong] + types[1:], [self.value(wrong, counts, names)] + full[1:]))
        return lists

    # Get, Set and GetAll of properties by every name known and random ones:
    # the bridge answers Get(interface, X) by its method "GetX" of that
    # interface, reading arguments that were never sent, so a name that is
    # no property of the interface must get an error. The first object of a
    # kind is asked every name of each interface it lists, both ways, each
    # name once of another interface, and all of every interface's; the
    # others, a sample of these.
    def property_questions(self, path, listed, methods, properties, first, sample):
        names = sorted(self.names) + ["", "x", "Get", "X" * 300, "Name\u00e9"]
        names += ["".join(self.random.choice("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
                          for _ in range(self.random.randint(1, 24))) for _ in range(4)]
        others = [i for i in INTERFACES if i not in listed] + ["org.freedesktop.DBus.Properties", "x", ""]
        questions = [(path, PROPERTIES, "GetAll", "s", (interface,)) for interface in listed + others]
        for name in names:
            for interface in listed:
                questions.append((path, PROPERTIES, "Get", "ss", (interface, name)))
                questions.append((path, PROPERTIES, "Set", "ssv", (interface, name, self.value("v", set(), []))))
            other = self.random.choice(others)
            questions.append(self.random.choice([
                (path, PROPERTIES, "Get", "ss", (other, name)),
                (path, PROPERTIES, "Set", "ssv", (other, name, self.value("v", set(), [])))]))
        if not first:
            questions = self.random.sample(questions, min(len(questions), sample))
        errors, _ = self.ask_all(questions)
        for question, error in zip(questions, errors):
            _, _, member, _, arguments = question
            if member != "Get" or error is not None:
                continue
            interface, name = arguments
            own = {p[0] for p in properties.get(interface, [])}
            # Answered by a method's route: what it read was never sent.
            if name not in own and ("Get" + name) in methods.get(interface, {}):
                raise Failed("%s answered, though %s is no property of %s" % (self.described(question), name,
                                                                               interface))

    # Every method of every interface of the object. The first objects of
    # each kind (role and interfaces) are asked each method with every kind
    # of arguments, the next each method once with arguments of one kind, and
    # those past them (the rows of long lists) a few methods.
    def question_object(self, path, role, interfaces):
        methods, properties = self.methods_of(path, interfaces)
        served = sorted(set(methods) | set(properties))
        kind = role, tuple(served)
        self.kinds[kind] = self.kinds.get(kind, 0) + 1
        whole = self.kinds[kind] <= WHOLE_OF_A_KIND
        self.property_questions(path, [i for i in interfaces if i.startswith(ATSPI)], methods, properties,
                                self.kinds[kind] == 1,
                                PROPERTY_SAMPLE if self.kinds[kind] <= SAMPLED_OF_A_KIND else PROPERTY_GLIMPSE)
        if self.kinds[kind] > SAMPLED_OF_A_KIND:
            return
        counts = self.counts_of(path, methods)
        names = [i for i in served] + [p[0] for i in properties for p in properties[i]]
        sampled = self.kinds[kind] > EACH_METHOD_OF_A_KIND
        self.objects += 1
        questions = []
        for interface in sorted(methods):
            for member, (types, _) in sorted(methods[interface].items()):
                lists = self.argument_lists(types, counts, names)
                if not whole:
                    lists = [self.random.choice(lists)]
                for signature, arguments in lists:
                    if member == "DoAction" and len(arguments) == 1 and isinstance(arguments[0], int):
                        # An action done presses a key or opens a window:
                        # only the indexes of none are asked.
                        if 0 <= arguments[0] < max(counts | {64}):
                            continue
                    if member == "GrabFocus" and not arguments:
                        continue
                    questions.append((path, interface, member, "".join(signature), arguments))
        if sampled:
            questions = self.random.sample(questions, min(len(questions), SAMPLED))
            self.sampled += 1
        for interface in sorted(properties):
            for prop, _, _ in properties[interface]:
                questions.append((path, PROPERTIES, "Get", "ss", (interface, prop)))
        # A member no interface has, and an interface no object has.
        questions.append((path, ATSPI + "Accessible", "NoSuchQuestion", "i", (1,)))
        questions.append((path, ATSPI + "NoSuchInterface", "GetText", "ii", (0, 1)))
        def as_introspected(question):
            _, interface, member, signature, _ = question
            known = methods.get(interface, {}).get(member)
            return interface != PROPERTIES and known is not None and signature == "".join(known[0])

        errors, _ = self.ask_all(questions)
        for question, error in zip(questions, errors):
            _, interface, member, _, _ = question
            # Asked as the bridge says the method takes its arguments: an
            # answer, never a refusal of the question itself.
            if error is not None and as_introspected(question) and any(refusal in error for refusal in REFUSALS):
                raise Failed("%s.%s of %s asked as introspected was refused: %s" % (interface, member, path, error))

    # Questions whose answers are known, asked of the calculator before any
    # key is typed (the paper tape empty): a child past the last, a cell of
    # an empty table, too few arguments, and the ranges within a box.
    def question_known(self, frame):
        filler = self.children(frame)[0][1]
        tape = [path for path in self.walk(frame)
                if self.asked_quietly(path, "Accessible", "GetRoleName") == ("table",)
                and self.property(self.name, path, "Accessible", "Name") == "Paper Tape"][0]
        display = [path for path in self.walk(frame)
                   if ATSPI + "Text" in self.asked_quietly(path, "Accessible", "GetInterfaces")[0]][0]
        none = ((self.name, NULL_PATH),)
        for path, interface, member, signature, arguments, answer in (
                (filler, "Accessible", "GetChildAtIndex", "i", (2,), none),
                (filler, "Accessible", "GetChildAtIndex", "i", (-1,), none),
                (tape, "Table", "GetRowExtentAt", "ii", (0, 0), (0,)),
                (tape, "Table", "GetColumnExtentAt", "ii", (0, 0), (0,)),
                (tape, "Table", "IsSelected", "ii", (0, 0), (False,)),
                (display, "Text", "GetText", "i", (0,), "InvalidArgs"),
                (display, "Text", "GetRangeExtents", "i", (0,), "InvalidArgs"),
                (filler, "Accessible", "GetChildAtIndex", "", (), "InvalidArgs"),
                (display, "Text", "GetBoundedRanges", "iiiiuuu", (0, 0, 5000, 5000, 0, 0, 0), ([],)),
                # Properties by the names of methods, another interface's,
                # and the one the registry sets.
                (display, PROPERTIES, "Get", "ss", (ATSPI + "Text", "BoundedRanges"), "UnknownProperty"),
                (tape, PROPERTIES, "Get", "ss", (ATSPI + "Table", "RowColumnExtentsAtIndex"), "UnknownProperty"),
                (tape, PROPERTIES, "Get", "ss", (ATSPI + "Table", "RowExtentAt"), "UnknownProperty"),
                (tape, PROPERTIES, "Get", "ss", (ATSPI + "Table", "NColumns"), (2,)),
                (display, PROPERTIES, "Get", "ss", (ATSPI + "Text", "Name"), "UnknownProperty"),
                (filler, PROPERTIES, "Get", "ss", (ATSPI + "Text", "CharacterCount"), "UnknownInterface"),
                (filler, PROPERTIES, "Set", "ssv", (ATSPI + "EditableText", "TextContents", GLib.Variant("s", "x")),
                 "UnknownInterface"),
                (display, PROPERTIES, "Set", "ssv", (ATSPI + "Text", "CaretOffset", GLib.Variant("i", 1)),
                 "PropertyReadOnly"),
                (self.root, PROPERTIES, "Set", "ssv", (ATSPI + "Application", "Id", GLib.Variant("i", 7)), ()),
                (self.root, PROPERTIES, "Get", "ss", (ATSPI + "Application", "Id"), (7,))):
            interface = interface if interface == PROPERTIES else ATSPI + interface
            question = (path, interface, member, signature, arguments)
            errors, answers = self.ask_all([question])
            got = answers[0] if errors[0] is None else errors[0]
            # An error is known by its name.
            right = answer in got if isinstance(answer, str) and isinstance(got, str) else got == answer
            if not right:
                raise Failed("%s answered %r, not %r" % (self.described(question), got, answer))

    # Objects that are not there, or are no object of the bridge.
    def question_nothing(self):
        for path in ("/org/a11y/atspi/accessible", "/org/a11y/atspi/accessible/1",
                     "/org/a11y/atspi/accessible/4294967295", "/org/a11y/atspi/accessible/root/x",
                     "/org/a11y/atspi/accessible/x", NULL_PATH, "/org/a11y/atspi/cache"):
            for interface, member, signature, arguments in (
                    ("Accessible", "GetChildAtIndex", "i", (0,)), ("Accessible", "GetChildren", "", ()),
                    ("Text", "GetText", "ii", (0, INT_MAX)), ("Table", "GetRowExtentAt", "ii", (0, 0)),
                    ("Cache", "GetItems", "", ()), ("Component", "GetExtents", "u", (0,))):
                self.ask(path, ATSPI + interface, member, signature, arguments)

    # Questions that name no interface, as the bus lets a caller send them,
    # of the calculator's objects: each with its arguments, short of them,
    # and an introspection, which is answered.
    def question_unnamed(self, frame):
        objects = self.walk(frame)[:40]
        for path in objects:
            for member, signature, arguments in (
                    ("GetChildAtIndex", "i", (2,)), ("GetChildAtIndex", "", ()), ("GetText", "i", (0,)),
                    ("GetRowExtentAt", "ii", (0, 0)), ("GetBoundedRanges", "iiiiuuu", (0, 0, 9, 9, 0, 0, 0)),
                    ("Get", "s", (ATSPI + "Accessible",)), ("GetAll", "", ()), ("Introspect", "", ())):
                question = Gio.DBusMessage.new_method_call(self.name, path, None, member)
                if signature:
                    question.set_body(GLib.Variant("(" + signature + ")", arguments))
                self.asked += 1
                try:
                    answer, _ = self.bus.send_message_with_reply_sync(question, Gio.DBusSendMessageFlags.NONE,
                                                                      ANSWER_WITHIN_MS, None)
                    answer.to_gerror()
                except GLib.Error as error:
                    failed = self.failure("%s(%s) of %s, no interface named" % (member, arguments, path),
                                          error.message)
                    if failed:
                        raise Failed(failed)
                    if member == "Introspect":
                        raise Failed("Introspect of %s, no interface named, was refused: %s" % (path, error.message))

    def question_window(self, frame, what):
        start = time.monotonic()
        asked, objects, sampled = self.asked, self.objects, self.sampled
        self.kinds = {}
        found = self.walk(frame)
        _, roles = self.ask_all([(path, ATSPI + "Accessible", "GetRoleName", "", ()) for path in found])
        _, interfaces = self.ask_all([(path, ATSPI + "Accessible", "GetInterfaces", "", ()) for path in found])
        for path, role, served in zip(found, roles, interfaces):
            if role and served:
                self.question_object(path, role[0], served[0])
        print("%s: %d questions to %d of its %d objects (%d of them sampled) in %.1f s" % (
            what, self.asked - asked, self.objects - objects, len(found), self.sampled - sampled,
            time.monotonic() - start), flush=True)

    def frames(self):
        return [path for _, path in self.children(self.root)]


class Typist(threading.Thread):
    """Types keys into the calculator's window until stopped."""

    def __init__(self, window, seed):
        super().__init__(daemon=True)
        self.window = window
        self.random = random.Random(seed)
        self.stopped = threading.Event()
        self.typed = 0

    def run(self):
        while not self.stopped.is_set():
            keys = [self.random.choice(TYPED_KEYS) for _ in range(8)]
            subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", "40"] + keys,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.typed += len(keys)

    def stop(self):
        self.stopped.set()
        self.join()


def keys(*typed):
    subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", "80"] + list(typed), check=True,
                   stdin=subprocess.DEVNULL)


def focus(window):
    subprocess.run(["xdotool", "windowactivate", "--sync", window], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, stdin=subprocess.DEVNULL)


# Waits for a window the keys opened: a frame of the application that was
# not there before.
def opened(questions, before, what):
    for _ in range(100):
        new = [frame for frame in questions.frames() if frame not in before]
        if new:
            time.sleep(0.5)
            return new[0]
        time.sleep(0.1)
    raise Failed("the %s did not open" % what)


def closed(questions, frame, what):
    for _ in range(100):
        if frame not in questions.frames():
            return
        time.sleep(0.1)
    raise Failed("the %s did not close" % what)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--window", required=True)
    parser.add_argument("--seed", type=int, default=66)
    options = parser.parse_args()
    questions = Questions(options.pid, options.seed)
    started = time.monotonic()
    try:
        questions.question_nothing()
        # The calculator with its paper tape and memory panel shown, keys
        # typed all along.
        focus(options.window)
        keys("ctrl+t", "ctrl+m")
        time.sleep(1)
        questions.question_known(questions.frames()[0])
        questions.question_unnamed(questions.frames()[0])
        typist = Typist(options.window, options.seed)
        typist.start()
        main_frame = questions.frames()[0]
        try:
            questions.question_window(main_frame, "calculator")
        finally:
            typist.stop()
        print("%d keys typed meanwhile" % typist.typed)
        # The settings window (g ON), About (File's first item) and the open
        # dialog (Ctrl+O), each closed with Escape.
        for what, typed in (("settings window", ("g", "q")), ("About window", ("alt+f", "Return")),
                            ("open dialog", ("ctrl+o",))):
            focus(options.window)
            before = questions.frames()
            keys(*typed)
            frame = opened(questions, before, what)
            questions.question_window(frame, what)
            keys("Escape")
            closed(questions, frame, what)
        # Still answering keys and questions.
        focus(options.window)
        keys("Escape", "BackSpace", "BackSpace", "7")
        time.sleep(0.5)
        if not questions.alive():
            raise Failed("the application ended")
        questions.walk(questions.root)
    except Failed as failure:
        print("FAIL: %s (after %d questions)" % (failure, questions.asked), file=sys.stderr)
        return 1
    print("%d questions to %d objects answered in %.0f s" % (questions.asked, questions.objects,
                                                             time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
