#!/usr/bin/python3
"""The Linux and the Windows programs on the same inputs: every file of the
fuzz corpora (documents exported and imported, tables read, INI files
written) and the sample school declared in every encoding both builds know,
and in names neither knows. Each pair of runs must agree: exit status,
messages, tables (but the date of the last update in their headers),
normalised copies and output documents (but their date, "fecha"), INI files.

    differential.py LINUX_BIN WINDOWS_BIN WINE_PREFIX

Prints what differs and ends with status 1 when anything does."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LINUX, WINDOWS, PREFIX = sys.argv[1:4]
WINE_RUN = os.path.join(REPO, "scripts", "wine-run")
NIVELES = os.path.join(REPO, "data", "niveles-ejemplo.csv")
ANSWERS = ["--niveles", NIVELES, "--descartar", "--marcos", "1,2"]

# Letters of many scripts, a symbol or two, and a character beyond the first
# 65,536: each encoding writes those it holds and a reference for the rest,
# and the two builds must agree on which is which.
LETTERS = "ñÑáéíóúüçàÀ€ŠŽĄŋḂŵȘțąłśźαβΩжЩєґאבعربกฮ日本語中文한국ｱ¥‾〜–“”😀"

# Every encoding both builds should know, under names and aliases iconv
# gives them; the Unicode forms also written in their own form. GB18030 and
# the ISO-2022 forms but ISO-2022-JP have no code page under Wine.
DECLARED = [
    "UTF-8", "utf8", "ISO-8859-1", "latin1", "ISO-IR-100", "L1", "ISO_8859-1", "CP819", "ISO-8859-2",
    "ISO-8859-3", "ISO-8859-4", "ISO-8859-5", "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-9",
    "ISO-8859-10", "ISO-8859-11", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "LATIN-9", "ISO-8859-16",
    "windows-1250", "windows-1251", "windows-1252", "CP1252", "MS-ANSI", "windows-1253", "windows-1254",
    "windows-1255", "windows-1256", "windows-1257", "windows-1258", "IBM437", "CP850", "IBM852", "CP866",
    "KOI8-R", "KOI8-U", "US-ASCII", "ASCII", "ISO646-US", "Shift_JIS", "SJIS", "windows-31j", "CP932",
    "EUC-JP", "ISO-2022-JP", "EUC-KR", "CP949", "GB2312", "GBK", "CP936", "Big5", "CP950", "windows-874",
    "TIS-620", "UTF-16", "UTF-16LE", "UTF-16BE", "UTF-32", "UCS-2", "UCS-4", "UNICODE",
]
# Names neither build knows: both say so in the same words.
UNKNOWN = ["X-NO-EXISTE", "UTF-8//TRANSLIT", "ISO-8859-12", "WINDOWS-1252X"]
# Documents in a Unicode form, known by their first bytes (with or without a
# byte-order mark), and what each declares.
UNICODE_FILES = [
    ("utf-16-le", "\ufeff", "UTF-16"), ("utf-16-be", "\ufeff", "UTF-16"), ("utf-16-le", "", "UTF-16"),
    ("utf-16-be", "", "UTF-16"), ("utf-16-le", "", "UCS-2"), ("utf-32-le", "\ufeff", "UTF-32"),
    ("utf-32-be", "\ufeff", "UTF-32"), ("utf-32-le", "", "UTF-32"), ("utf-32-be", "", "UCS-4"),
    ("utf-8", "\ufeff", "UTF-8"),
]

failures = []


def differ(what, detail=""):
    failures.append(what)
    print("diferencial: %s%s" % (what, (": " + detail) if detail else ""), file=sys.stderr)


def run(build, program, arguments, folder=None):
    if build == "linux":
        command = [os.path.join(LINUX, program)] + arguments
    else:
        command = [WINE_RUN, "--prefix", PREFIX, os.path.join(WINDOWS, program + ".exe")] + arguments
    done = subprocess.run(command, capture_output=True, timeout=300)
    return done.returncode, messages(done.stdout + b"\n" + done.stderr, folder)


def messages(output, folder):
    """The messages as both builds should print them: each build's own folder
    named alike, a path Windows joined with its own separator written as
    Linux writes it."""
    text = output.decode("utf-8", "replace").replace("\r", "")
    if folder:
        text = text.replace(folder + "\\", "<carpeta>/").replace(folder, "<carpeta>")
    return "\n".join(line for line in text.split("\n") if line.strip())


def table_bytes(path):
    with open(path, "rb") as stream:
        data = stream.read()
    # Bytes 1 to 3: the date of the last update.
    return data[:1] + data[4:]


def without_fecha(data):
    """The document with its fecha attribute emptied, in whatever form it is
    encoded (the pattern is written in the same form)."""
    forms = [(b"\xff\xfe\x00\x00", "utf-32-le"), (b"\x00\x00\xfe\xff", "utf-32-be"),
             (b"<\x00\x00\x00", "utf-32-le"), (b"\x00\x00\x00<", "utf-32-be"), (b"\xff\xfe", "utf-16-le"),
             (b"\xfe\xff", "utf-16-be"), (b"<\x00", "utf-16-le"), (b"\x00<", "utf-16-be")]
    codec = next((codec for mark, codec in forms if data.startswith(mark)), "latin-1")
    start = ' fecha="'.encode(codec)
    quote = '"'.encode(codec)
    at = data.find(start)
    if at < 0:
        return data
    end = at + len(start)
    while end < len(data) and data[end:end + len(quote)] != quote:
        end += len(quote)
    return data[:at + len(start)] + data[end:]


def compare_runs(label, results):
    (linux_status, linux_messages), (windows_status, windows_messages) = results
    if linux_status != windows_status:
        differ(label + ": estado de salida", "Linux %d, Windows %d\n%s\n---\n%s" %
               (linux_status, windows_status, linux_messages, windows_messages))
    elif linux_messages != windows_messages:
        differ(label + ": mensajes", "\n%s\n---\n%s" % (linux_messages, windows_messages))
    return linux_status == windows_status


def compare_files(label, linux_path, windows_path, read=lambda path: open(path, "rb").read()):
    linux_exists, windows_exists = os.path.exists(linux_path), os.path.exists(windows_path)
    if linux_exists != windows_exists:
        differ(label, "Linux %s, Windows %s" % ("lo escribe" if linux_exists else "no lo escribe",
                                                "lo escribe" if windows_exists else "no lo escribe"))
    elif linux_exists and read(linux_path) != read(windows_path):
        differ(label, "difieren los bytes")


def folders(base, name):
    """A folder for each build, holding the document and a working folder."""
    pair = []
    for build in ("linux", "windows"):
        folder = os.path.join(base, name, build)
        os.makedirs(os.path.join(folder, "VTEMP"))
        pair.append(folder)
    return pair


def export_and_import(base, name, document):
    """Exports the document with both builds, compares, and when both
    completed imports it again with the same solution and compares."""
    pair = folders(base, name)
    chosen = []
    for folder in pair:
        path = os.path.join(folder, "documento.xml")
        with open(path, "wb") as stream:
            stream.write(document)
        chosen.append(path)
    results = [run(build, "pasavel-cli", ["exportar", path, "--vtemp", os.path.join(folder, "VTEMP")] + ANSWERS,
                   folder) for build, folder, path in zip(("linux", "windows"), pair, chosen)]
    if not compare_runs(name + ": exportar", results):
        return results[0][0]
    linux_tables, windows_tables = (os.path.join(folder, "VTEMP") for folder in pair)
    names = sorted(set(os.listdir(linux_tables)) | set(os.listdir(windows_tables)))
    for table in names:
        if table.upper().endswith(".DBF"):
            compare_files("%s: %s" % (name, table), os.path.join(linux_tables, table),
                          os.path.join(windows_tables, table), table_bytes)
        elif table != "pasavel.lock":
            differ("%s: exportar" % name, "deja %s en la carpeta de trabajo" % table)
    compare_files(name + ": copia normalizada", chosen[0] + "-copia", chosen[1] + "-copia")
    if results[0][0] != 0:
        return results[0][0]
    subprocess.run([os.path.join(LINUX, "pasavel-soluc-prueba"), linux_tables], capture_output=True, check=True)
    shutil.copy(os.path.join(linux_tables, "SOLUC.DBF"), os.path.join(windows_tables, "SOLUC.DBF"))
    results = [run(build, "pasavel-cli", ["importar", path, "--vtemp", os.path.join(folder, "VTEMP")], folder)
               for build, folder, path in zip(("linux", "windows"), pair, chosen)]
    if compare_runs(name + ": importar", results):
        compare_files(name + ": documento de salida",
                      *(os.path.join(folder, "ResultadoQuelvodocumento.xml") for folder in pair),
                      read=lambda path: without_fecha(open(path, "rb").read()))
    return results[0][0]


def school_declaring(encoding, sample):
    """The sample school declaring the encoding, with letters of many scripts
    in comments before and after the root and in its subjects' names."""
    text = re.sub(r'encoding="[^"]*"', 'encoding="%s"' % encoding, sample, count=1)
    text = text.replace("?>", "?>\n<!-- %s -->" % LETTERS, 1) + "<!-- fin %s -->\n" % LETTERS
    count = [0]

    def with_letters(match):
        count[0] += 1
        start = (count[0] * 5) % len(LETTERS)
        return match.group(1) + (LETTERS + LETTERS)[start:start + 6] + " " + match.group(2)

    return re.sub(r'(<dato nombre_dato="D_MATERIAC">)([^<]*)', with_letters, text)


def hostile_documents(sample):
    """Documents a school never sends: each build must refuse or read them
    alike."""
    crowded = "<grupo_datos" + "".join(' a%d="x"' % index for index in range(20000)) + "/>"
    body = sample.replace("<BLOQUE_DATOS>", "<BLOQUE_DATOS>" + crowded, 1)
    lone = "\ufeff" + sample.replace("Matemáticas", "Matem\ud800ticas", 1)
    return [
        ("hostil: 20000 atributos", body.encode("latin-1")),
        ("hostil: UTF-16 con un sustituto suelto", lone.encode("utf-16-le", "surrogatepass")),
        ("hostil: UTF-32 con una unidad que no es carácter",
         "\ufeff".encode("utf-32-le") + sample[:200].encode("utf-32-le") + b"\x00\x00\x11\x00" +
         sample[200:].encode("utf-32-le")),
        ("hostil: entidad", sample.replace("?>", '?><!DOCTYPE SERVICIO [<!ENTITY e "x">]>', 1).encode("latin-1")),
        ("hostil: cortado", sample[:len(sample) // 2].encode("latin-1")),
        ("hostil: vacío", b""),
        ("hostil: bytes que Windows-1252 no define", sample.replace("ñ", "\x81", 1).encode("latin-1")),
    ]


def main():
    base = tempfile.mkdtemp(prefix="pasavel-diferencial-")
    started = time.monotonic()
    runs = 0
    try:
        with open(os.path.join(REPO, "data", "centro-ejemplo.xml"), encoding="latin-1") as stream:
            sample = stream.read()
        corpus = os.path.join(REPO, "tests", "fuzz", "corpus")
        for file in sorted(os.listdir(os.path.join(corpus, "export"))):
            with open(os.path.join(corpus, "export", file), "rb") as stream:
                export_and_import(base, "corpus/" + file, stream.read())
            runs += 1
        for encoding in DECLARED:
            status = export_and_import(base, "declarado " + encoding,
                                       school_declaring(encoding, sample).encode("utf-8"))
            if status != 0:
                differ("declarado " + encoding, "ninguna de las dos compilaciones lo lee (estado %d)" % status)
            runs += 1
        for encoding in UNKNOWN:
            status = export_and_import(base, "desconocido " + encoding,
                                       school_declaring(encoding, sample).encode("utf-8"))
            if status == 0:
                differ("desconocido " + encoding, "se ha leído")
            runs += 1
        for name, document in hostile_documents(sample):
            export_and_import(base, name, document)
            runs += 1
        for codec, mark, declared in UNICODE_FILES:
            name = "%s%s declarado %s" % (codec, " con marca" if mark else "", declared)
            status = export_and_import(base, name, (mark + school_declaring(declared, sample)).encode(codec))
            if status != 0:
                differ(name, "ninguna de las dos compilaciones lo lee (estado %d)" % status)
            runs += 1
        for file in sorted(os.listdir(os.path.join(corpus, "table"))):
            path = os.path.join(corpus, "table", file)
            for options in ([], ["--csv"], ["--esquema"]):
                compare_runs("tabla %s %s" % (file, " ".join(options)),
                             [run(build, "pasavel-tablas", [path] + options) for build in ("linux", "windows")])
                runs += 1
        for file in sorted(os.listdir(os.path.join(corpus, "ini"))):
            with open(os.path.join(corpus, "ini", file), "rb") as stream:
                data = stream.read()
            if not data:
                continue
            # The first byte chooses the value and the names' letter case, as
            # the fuzzer reads it.
            value = ["1", "0", "-1"][data[0] % 3]
            section = "TRANSFORMADORES" if data[0] & 0x10 else "Transformadores"
            key = "transformado" if data[0] & 0x20 else "Transformado"
            pair = folders(base, "ini/" + file)
            for folder in pair:
                with open(os.path.join(folder, "Velmora.ini"), "wb") as stream:
                    stream.write(data[1:])
            if compare_runs("ini " + file, [run(build, "pasavel-set-ini",
                                                [os.path.join(folder, "Velmora.ini"), section, key, value], folder)
                                            for build, folder in zip(("linux", "windows"), pair)]):
                compare_files("ini " + file, *(os.path.join(folder, "Velmora.ini") for folder in pair))
            runs += 1
    finally:
        shutil.rmtree(base, ignore_errors=True)
    print("diferencial: %d casos en %.0f s, %d diferencias" % (runs, time.monotonic() - started, len(failures)))
    return 1 if failures else 0


sys.exit(main())
