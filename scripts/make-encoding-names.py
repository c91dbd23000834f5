#!/usr/bin/env python3
"""Writes src/platform/win32/EncodingNames.inc: every name and alias under
which the C library's iconv (on the Debian machine that runs this script)
knows an encoding that the Windows build converts, with the Windows code page
or the program's own converter that stands for it there; and the tables of
the single-byte encodings that Windows has no code page for, taken from iconv
itself so that both builds read their bytes alike.

Run it again only when the list of encodings changes (the mapping below)."""
import ctypes
import ctypes.util
import glob
import subprocess
import sys

# The C library's converters by their canonical names, and what the Windows
# build uses for each: ("codepage", N), ("table", index into OWN_TABLES), or
# one of the program's own converters by name.
CANONICAL = {
    "ANSI_X3.4-1968": ("codepage", 20127),
    "ISO-10646/UTF8/": ("scheme", "Utf8"),
    "UTF-16": ("scheme", "Utf16"),
    "UTF-16LE": ("scheme", "Utf16LittleEndian"),
    "UTF-16BE": ("scheme", "Utf16BigEndian"),
    "UTF-32": ("scheme", "Utf32"),
    "UTF-32LE": ("scheme", "Utf32LittleEndian"),
    "UTF-32BE": ("scheme", "Utf32BigEndian"),
    "ISO-10646/UCS2/": ("scheme", "Ucs2"),
    "UNICODELITTLE": ("scheme", "Ucs2LittleEndian"),
    "UNICODEBIG": ("scheme", "Ucs2BigEndian"),
    "ISO-10646/UCS4/": ("scheme", "Ucs4"),
    "UCS-4LE": ("scheme", "Ucs4LittleEndian"),
    "UNICODE": ("scheme", "Unicode"),
    "ISO-2022-JP": ("scheme", "Iso2022Jp"),
    "ISO-8859-1": ("codepage", 28591),
    "ISO-8859-2": ("codepage", 28592),
    "ISO-8859-3": ("codepage", 28593),
    "ISO-8859-4": ("codepage", 28594),
    "ISO-8859-5": ("codepage", 28595),
    "ISO-8859-6": ("codepage", 28596),
    # Windows' code pages hold the first editions of these two; iconv and
    # documents the later ones (the euro sign in Greek, the overline in
    # Hebrew).
    "ISO-8859-7": ("table", "ISO-8859-7"),
    "ISO-8859-8": ("table", "ISO-8859-8"),
    "ISO-8859-9": ("codepage", 28599),
    "ISO-8859-13": ("codepage", 28603),
    "ISO-8859-15": ("codepage", 28605),
    "ISO-8859-10": ("table", "ISO-8859-10"),
    "ISO-8859-11": ("table", "ISO-8859-11"),
    "ISO-8859-14": ("table", "ISO-8859-14"),
    "ISO-8859-16": ("table", "ISO-8859-16"),
    "TIS-620": ("table", "TIS-620"),
    "KOI8-R": ("codepage", 20866),
    "KOI8-U": ("codepage", 21866),
    "MACINTOSH": ("codepage", 10000),
    "CP10007": ("codepage", 10007),
    "MAC-CENTRALEUROPE": ("codepage", 10029),
    "MAC-IS": ("codepage", 10079),
    "CP737": ("codepage", 737),
    "CP775": ("codepage", 775),
    "IBM874": ("codepage", 874),
    "IBM037": ("codepage", 37),
    "IBM500": ("codepage", 500),
    "IBM870": ("codepage", 870),
    "IBM875": ("codepage", 875),
    "IBM1026": ("codepage", 1026),
    "IBM1047": ("codepage", 1047),
    "IBM273": ("codepage", 20273),
    "IBM277": ("codepage", 20277),
    "IBM278": ("codepage", 20278),
    "IBM280": ("codepage", 20280),
    "IBM284": ("codepage", 20284),
    "IBM285": ("codepage", 20285),
    "IBM290": ("codepage", 20290),
    "IBM297": ("codepage", 20297),
    "IBM420": ("codepage", 20420),
    "IBM423": ("codepage", 20423),
    "IBM424": ("codepage", 20424),
    "IBM871": ("codepage", 20871),
    "IBM880": ("codepage", 20880),
    "IBM905": ("codepage", 20905),
    "IBM1025": ("codepage", 21025),
    # Shift_JIS as iconv has it (JIS X 0201 Roman in the single bytes, JIS X
    # 0208 alone in the double ones), through Windows' Shift_JIS code page.
    "SJIS": ("scheme", "ShiftJis"),
    "CP932": ("codepage", 932),
    # Windows keeps JIS X 0212 in EUC-JP's code page as two bytes, the second
    # without its high bit; the program writes them as EUC-JP does.
    "EUC-JP": ("scheme", "EucJapanese"),
    # EUC-KR and GB2312 are the two-byte parts of the code pages that extend
    # them (UHC, GBK): the program keeps to those parts.
    "EUC-KR": ("euc", 949),
    "UHC": ("codepage", 949),
    "JOHAB": ("codepage", 1361),
    "EUC-CN": ("euc", 936),
    "GBK": ("codepage", 936),
    "GB18030": ("codepage", 54936),
    "BIG5": ("codepage", 950),
}
for number in range(1250, 1259):
    CANONICAL["CP%d" % number] = ("codepage", number)
for number in (437, 850, 852, 855, 857, 858, 860, 861, 862, 863, 864, 865, 866, 869):
    CANONICAL["IBM%d" % number] = ("codepage", number)
for number in range(1140, 1150):
    CANONICAL["IBM%d" % number] = ("codepage", number)

# Aliases the C library has built in, beside those of its module lists.
BUILT_IN = {
    "ISO-10646/UTF8/": ["UTF8", "UTF-8", "ISO-IR-193", "OSF05010001", "ISO-10646/UTF-8/"],
    "ISO-10646/UCS4/": ["UCS4", "UCS-4", "UCS-4BE", "CSUCS4", "ISO-10646", "10646-1:1993",
                        "10646-1:1993/UCS4/", "OSF00010104", "OSF00010105", "OSF00010106"],
    "ISO-10646/UCS2/": ["UCS2", "UCS-2", "OSF00010100", "OSF00010101", "OSF00010102"],
    "ANSI_X3.4-1968": ["ANSI_X3.4", "ISO-IR-6", "ANSI_X3.4-1986", "ISO_646.IRV:1991", "ASCII",
                       "ISO646-US", "US-ASCII", "US", "IBM367", "CP367", "CSASCII", "OSF00010020"],
    "UNICODELITTLE": ["UCS-2LE"],
    "UNICODEBIG": ["UCS-2BE"],
    "UCS-4LE": [],
    "UTF-16": [], "UTF-16LE": [], "UTF-16BE": [], "UTF-32": [], "UTF-32LE": [], "UTF-32BE": [],
    "UNICODE": [],
}

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
libc.iconv_close.argtypes = [ctypes.c_void_p]


def convert(data, source, target):
    """The bytes iconv makes of data, or None when it refuses them."""
    handle = libc.iconv_open(target.encode(), source.encode())
    if handle in (None, ctypes.c_void_p(-1).value):
        return None
    try:
        inbuf = ctypes.create_string_buffer(data, len(data))
        outbuf = ctypes.create_string_buffer(len(data) * 8 + 16)
        inptr = ctypes.c_char_p(ctypes.addressof(inbuf))
        outptr = ctypes.c_char_p(ctypes.addressof(outbuf))
        inleft = ctypes.c_size_t(len(data))
        outleft = ctypes.c_size_t(len(outbuf))
        if libc.iconv(handle, ctypes.byref(inptr), ctypes.byref(inleft), ctypes.byref(outptr),
                      ctypes.byref(outleft)) == ctypes.c_size_t(-1).value:
            return None
        return outbuf.raw[:len(outbuf) - outleft.value]
    finally:
        libc.iconv_close(handle)


def known(name):
    return convert(b"a", name, "UTF-8") is not None or convert(b"a", "UTF-8", name) is not None


def aliases_of_modules():
    aliases = {}
    files = ["/usr/lib/x86_64-linux-gnu/gconv/gconv-modules"]
    files += sorted(glob.glob("/usr/lib/x86_64-linux-gnu/gconv/gconv-modules.d/*.conf"))
    for file in files:
        for line in open(file, encoding="ascii"):
            fields = line.split()
            if len(fields) >= 3 and fields[0] == "alias":
                aliases.setdefault(fields[2].rstrip("/"), []).append(fields[1].rstrip("/"))
    return aliases


def own_table(name):
    """The characters of bytes 0x80 to 0xFF (0 where the byte is undefined)."""
    characters = []
    for byte in range(0x80, 0x100):
        decoded = convert(bytes([byte]), name, "UTF-32LE")
        characters.append(int.from_bytes(decoded, "little") if decoded else 0)
    return characters


def main():
    module_aliases = aliases_of_modules()
    entries = {}
    for canonical, target in CANONICAL.items():
        names = [canonical] + module_aliases.get(canonical, []) + BUILT_IN.get(canonical, [])
        for name in names:
            if not known(name):
                continue
            if name.upper() in entries and entries[name.upper()] != target:
                sys.exit("make-encoding-names: %s names two encodings" % name)
            entries[name.upper()] = target
    tables = sorted({target[1] for target in CANONICAL.values() if target[0] == "table"})
    out = ["// Generated by scripts/make-encoding-names.py from the C library's iconv: every name",
           "// (upper case) under which it knows an encoding the Windows build converts. Do not edit.",
           "// clang-format off"]
    out.append("const EncodingName encodingNames[] = {")
    for name in sorted(entries):
        kind, value = entries[name]
        if kind == "codepage":
            out.append('    {"%s", Scheme::CodePage, %d},' % (name, value))
        elif kind == "euc":
            out.append('    {"%s", Scheme::ExtendedUnixCode, %d},' % (name, value))
        elif kind == "table":
            out.append('    {"%s", Scheme::OwnTable, %d},' % (name, tables.index(value)))
        else:
            out.append('    {"%s", Scheme::%s, 0},' % (name, value))
    out.append("};")
    out.append("")
    out.append("// Bytes 0x80 to 0xFF of the single-byte encodings Windows has no code page for, as")
    out.append("// iconv reads them (0: a byte the encoding leaves undefined).")
    out.append("const char16_t ownTables[][128] = {")
    for table in tables:
        characters = own_table(table)
        out.append("    // %s" % table)
        out.append("    {")
        for start in range(0, 128, 8):
            out.append("        " + " ".join("0x%04X," % value for value in characters[start:start + 8]))
        out.append("    },")
    out.append("};")
    out.append("// clang-format on")
    target = sys.argv[1] if len(sys.argv) > 1 else "src/platform/win32/EncodingNames.inc"
    with open(target, "w", encoding="ascii") as stream:
        stream.write("\n".join(out) + "\n")


main()
