#!/usr/bin/env python3
"""Writes the golden station files of core/tests/golden/hole and rig byte by byte.

Every byte is spelled out here from the station's layouts, without the
library's writers, so that a reader and a writer that share an offset error
cannot pass the golden test together. README.md describes the bytes; run this
script only to make them again after changing it (the files are committed).
"""
import os
import struct

GOLDEN = os.path.dirname(os.path.abspath(__file__))
HERE = os.path.join(GOLDEN, "hole")


def ansi(text):
    """Windows-1251 bytes of a text."""
    return text.encode("cp1251")


def cstr(text):
    """A zero-terminated Windows-1251 string."""
    return ansi(text) + b"\0"


def f32(x):
    return struct.pack("<f", x)


def write(name, data, where=HERE):
    with open(os.path.join(where, name), "wb") as f:
        f.write(data)


def lines(*rows):
    """Windows-1251 text lines, each ending in CR LF."""
    return b"".join(ansi(r) + b"\r\n" for r in rows)


# ---- the hole's parameters ("inpgti.ini"): area, number, zero pressure
write("inpgti.ini", lines("[скважина]", "номер=7", "площадь=Голден", "нулевое_давление=1.5"))


# ---- the old column list ("inpgti.nbl")
def old_descriptor(name, units, short, ident, lo, hi):
    # four zero-terminated strings, 12 unread bytes, min, max, 5 unread bytes
    return cstr(name) + cstr(units) + cstr(short) + cstr(ident) + b"\0" * 12 + f32(lo) + f32(hi) + b"\0" * 5


OLD_COLUMNS = (old_descriptor("Вес на крюке", "т", "Вес", "вес_на_крюке", 0, 200)          # slot 0
               + old_descriptor("Давление", "атм", "Дав", "давление_на_входе", 0, 250)     # slot 1
               + old_descriptor("Тальблок", "м", "Тб", "тальблок", 0, 40)                  # slot 2
               + old_descriptor("\n", "", "", "", 0, 0))                                   # a line feed ends the list
write("inpgti.nbl", OLD_COLUMNS)


# ---- the old run: "1.rac" (INI text) and "1.tim" (145-byte records)
write("1.rac", lines("[настройки_рейса]", 'долото="III 215,9"', "[архивные_данные]", "рейс=1",
                     "[окончание_рейса]", "износ_долота=В1"))


def old_record(op, time, height, slots):
    # operation byte, time (u32), depth, second depth, 32 value slots, a float not read
    values = list(slots) + [0.0] * (32 - len(slots))
    return bytes([op]) + struct.pack("<I", time) + f32(height) + f32(height) + b"".join(map(f32, values)) + f32(0)


OLD_RECORDS = (old_record(2, 1700000000, 100.0, [50.0, 2.0, 10.0])
               + old_record(2, 1700000030, 100.5, [60.0, 3.0, 12.0])
               + old_record(1, 1700000090, 101.0, [70.0, 0.5, 11.0]))
write("1.tim", OLD_RECORDS + b"\x07" * 10)                                     # a partial record: left out


# ---- the new run "2.realtim": a stream of blocks (type byte, u16 length, data)
def block(kind, data):
    return bytes([kind]) + struct.pack("<H", len(data)) + data


def new_descriptor(name, units, short, ident, lo, hi):
    return cstr(name) + cstr(units) + cstr(short) + cstr(ident) + f32(lo) + f32(hi)


def new_record(time, height, op, count, values):
    # time (u32), depth, second depth, operation and four reserved copies, count byte, values
    return struct.pack("<I", time) + f32(height) + f32(height) + bytes([op] * 5) + bytes([count]) \
        + b"".join(map(f32, values))


NEW_HEAD = block(3, lines('рейс="2"', 'долото="PDC 215,9"') + b"\0")           # header parameters
NEW_EMPTY = block(1, b"")                                                      # length 0: skipped
DESCRIPTORS = [new_descriptor("Вес на крюке", "т", "Вес", "вес_на_крюке", 0, 200),
               new_descriptor("Давление", "атм", "Дав", "давление_на_входе", 0, 250),
               new_descriptor("Ходы", "ход/мин", "Ход", "ходы_насоса", 0, 120)]
NEW_COLUMNS = block(2, bytes([3]) + b"".join(DESCRIPTORS))                     # column list, count 3
RECORD_A = block(1, new_record(1700003600, 200.0, 2, 3, [80.0, 2.5, 60.0]))
RECORD_B = block(1, new_record(1700003630, 200.25, 2, 2, [81.0, 3.0, 61.0]))   # count 2, room 3
RECORD_C = block(1, new_record(1700003660, 200.5, 4, 3, [82.0, 0.5, 0.0]))
NEW_NOTES = block(4, b"x")                                                     # notes block
RECORD_D = block(1, new_record(1700003690, 201.0, 2, 3, [83.0, 4.0, 62.0]))   # after the notes
NEW_RUN = NEW_HEAD + NEW_EMPTY + NEW_COLUMNS + RECORD_A + RECORD_B + RECORD_C + NEW_NOTES + RECORD_D
write("2.realtim", NEW_RUN)


# ---- the operations journal "opers.bin"
def operation(start, stop, kind, note, terminated=True):
    # start and stop (doubles, days since 1899-12-30), kind (i32), note, zero byte
    return struct.pack("<ddi", start, stop, kind) + ansi(note) + (b"\0" if terminated else b"")


def journal_pilot(version=4, count=3):
    return b"OPERS_LOG\0" + struct.pack("<iii", version, count, 0)


JOURNAL_RECORDS = (operation(45000.5, 45000.75, 2, "бурение")
                   + operation(45000.75, 45000.8, 1, "")
                   + operation(45001.0, 45000.9, 5, "конец", terminated=False))   # start after stop; no zero byte
write("opers.bin", journal_pilot() + JOURNAL_RECORDS)                            # pilot: version 4, 3 records


# ---- a note file: heights, time, colour, "text", vertical, indices, font size
write("Примечания.rem", lines('100,25 100.5 1700000030 255 "две слова" 0 1 9',
                               '200 200 1700003630 65280 "рейс 2" 1 0 10',
                               '1 1 1600000000 0 "вне" 0 0 8'))


# ---- faulty variants (faulty/): each named after the hole's file it stands for
# ("2-…realtim" for "2.realtim"), with one fault that a station or an
# interrupted copy leaves behind
FAULTY = os.path.join(GOLDEN, "faulty")
os.makedirs(FAULTY, exist_ok=True)


def faulty(name, data):
    write(name, data, FAULTY)


BEFORE_C = NEW_HEAD + NEW_EMPTY + NEW_COLUMNS + RECORD_A + RECORD_B       # 227 bytes
AFTER_C = NEW_NOTES + RECORD_D
faulty("2-cut-record.realtim", (BEFORE_C + RECORD_C)[:240])              # ends 10 bytes into C's data
faulty("2-cut-head.realtim", (BEFORE_C + RECORD_C)[:229])                # ends inside C's length field
faulty("2-length-past-end.realtim",
       BEFORE_C + RECORD_C[:1] + b"\xff\xff" + RECORD_C[3:] + AFTER_C)   # C's length 65535
faulty("2-unknown-block.realtim",
       BEFORE_C + block(7, b"\x01\x02\x03\x04") + RECORD_C + AFTER_C)   # a block of type 7 before C
bad_a = bytearray(RECORD_A)
bad_a[3 + 17] = 5                                                        # A's count byte 5, room for 3
faulty("2-count-above-room.realtim",
       NEW_HEAD + NEW_EMPTY + NEW_COLUMNS + bytes(bad_a) + RECORD_B + RECORD_C + AFTER_C)
faulty("2-cut-column-list.realtim",                                      # the third descriptor cut
       NEW_HEAD + NEW_EMPTY + block(2, bytes([3]) + DESCRIPTORS[0] + DESCRIPTORS[1] + DESCRIPTORS[2][:10])
       + RECORD_A + RECORD_B + RECORD_C + AFTER_C)
faulty("2-empty.realtim", b"")
faulty("1-cut-record.tim", OLD_RECORDS[:200])                            # record 1 cut after 55 bytes
faulty("inpgti-cut-descriptor.nbl", OLD_COLUMNS[:140])                   # inside descriptor 2's strings
faulty("opers-cut-record.bin", (journal_pilot() + JOURNAL_RECORDS)[:60])  # record 2 cut after 10 bytes
faulty("opers-old-version.bin", journal_pilot(version=3) + JOURNAL_RECORDS)


# ---- the hole "rig": one new run of 47 records 10 s apart for the rig states
RIG = os.path.join(GOLDEN, "rig")
os.makedirs(RIG, exist_ok=True)
write("inpgti.ini", lines("[скважина]", "номер=12", "площадь=Голден", "нулевое_давление=1.5"), RIG)

T0 = 1700000000
# One row per record: depth, operation, hook load, block, weight on bit, rotary
# speed, inlet pressure, inlet flow; `top` is the block's position. Depths and block positions are multiples
# of 1/8 m, exact in single precision.
rows = []
depth, top = 1000.0, 10.0
def row(op, hook, wob=0.0, rpm=0.0, pumps=False):
    rows.append((depth, op, hook, top, wob, rpm, 80.0 if pumps else 1.0, 30.0 if pumps else 0.0))
row(2, 70, 8, 60, True)                        # 0: drilling (the run's first record)
for i in range(5):                             # 1-5: drilling 1/8 m a record
    depth += 0.125; top -= 0.125; row(2, 70, 8, 60, True)
for i in range(2):                             # 6-7: pulled 1 m off bottom, pumps off
    top += 0.5; row(8, 72)
for i in range(8):                             # 8-15: in the slips
    row(8, 12)
top += 25; row(8, 12)                        # 16: the empty block goes up for a stand
row(8, 72)                                     # 17: the slips pulled
for i in range(2):                             # 18-19: washed down to the bottom
    top -= 0.5; row(2, 70, 0, 0, True)
for i in range(6):                             # 20-25: drilling
    depth += 0.125; top -= 0.125; row(2, 70, 8, 60, True)
for i in range(4):                             # 26-29: a stand pulled, 6 m a record
    top += 6; row(1, 75)
for i in range(3):                             # 30-32: in the slips
    row(1, 12)
for i in range(4):                             # 33-36: the empty block goes down
    top -= 6; row(1, 12)
for i in range(4):                             # 37-40: the next stand pulled
    top += 6; row(1, 75)
for i in range(6):                             # 41-46: in the slips
    row(1, 12)
assert len(rows) == 47

IDS = [("Вес на крюке", "т", "Вес", "вес_на_крюке", 0, 200), ("Тальблок", "м", "Тб", "тальблок", 0, 60),
       ("Нагрузка", "т", "Нагр", "нагрузка", 0, 30), ("Обороты", "об/мин", "Об", "обороты_ротора", 0, 200),
       ("Давление", "атм", "Дав", "давление_на_входе", 0, 250), ("Расход", "л/с", "Q", "расход_на_входе", 0, 60)]
run = block(2, bytes([len(IDS)]) + b"".join(new_descriptor(*d) for d in IDS))
for i, (d, op, hook, blk, wob, rpm, pressure, flow) in enumerate(rows):
    run += block(1, new_record(T0 + 10 * i, d, op, 6, [hook, blk, wob, rpm, pressure, flow]))
write("1.realtim", run, RIG)


def day(i):
    """The date-time of record i, as the station's seconds give it."""
    return 25568.0 + (T0 + 10 * i) / 86400.0


write("opers.bin",
      b"OPERS_LOG\0" + struct.pack("<iii", 4, 2, 0)
      + operation(day(0) - 1 / 24, day(25), 2, "бурение")
      + operation(day(25), day(46), 4, "промывка"), RIG)                          # the crew wrote the trip as circulating
