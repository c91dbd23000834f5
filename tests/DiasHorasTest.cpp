/*
 * Checks that CrearDiasHoras fills DIASHORAST with one row per day and slot of the chosen frames,
 * and that the Plantihoras dialog lists frames and builds its choice. Each export test loads a
 * document made of a JORNADAS_ESCOLARES section (built by frames) and a TRAMOS_HORARIOS section
 * (built by slots). It queues dialog actions in userInterface.frameDialogScript, runs the export,
 * then reads the table back through rows, columns or day. Slot times are minutes from midnight and
 * come out as HH:MM. MARCO is 0 for the chosen frame that starts earlier and 1 for the other. The
 * Plantihoras tests drive the dialog logic alone, over a file in a temporary directory.
 */
#include "ExportFixture.h"
#include "base/Error.h"
#include "dialogs/Plantihoras.h"

using namespace pasavel;
using test::Xml;

namespace {

using Table2 = std::vector<std::vector<std::u16string>>;

class DiasHorasTest : public test::ExportFixture {
  protected:
    // Builds one frame record per code, named "Marco " plus the code and spanning one school year,
    // kept in the given order. The dialog lists frames in this document order, so the indices
    // given to select refer to it.
    static std::string frames(const std::vector<std::string>& codes)
    {
        std::vector<std::vector<std::string>> records;
        for (const std::string& code : codes)
            records.push_back({code, "Marco " + code, "01/09/2025", "30/06/2026"});
        return Xml::section("JORNADAS_ESCOLARES", records);
    }
    // code, text, start, end, frame
    static std::string slots(const std::vector<std::vector<std::string>>& records)
    {
        return Xml::section("TRAMOS_HORARIOS", records);
    }
    // Returns the action for one showing of the dialog: for each list index in turn, it marks the
    // entry selected and clicks it. The vector is captured by value because the action runs later,
    // inside CrearDiasHoras, after this call has returned. An empty list leaves nothing selected.
    static std::function<void(Plantihoras&)> select(std::vector<std::size_t> entries)
    {
        return [entries](Plantihoras& dialog) {
            for (std::size_t entry : entries) {
                dialog.setSelected(entry, true);
                dialog.framesClick(entry);
            }
        };
    }
    // Keeps the DIASHORAST rows whose DIA is the single digit of number and drops that column, so
    // each row starts at DIHO. Only 1 to 9 can match, since DIA is compared as one character; for
    // 7 the match is u"7".
    Table2 day(int number)
    {
        Table2 result;
        for (const auto& row :
             columns("DIASHORAST", {"DIA", "DIHO", "HORA", "CODDIHO", "TEXTOHOR", "HORADESDE", "HORAHASTA",
                                    "MINUTOS", "MARCO", "MARCOXML"})) {
            if (row[0] == std::u16string(1, static_cast<char16_t>(u'0' + number)))
                result.push_back(std::vector<std::u16string>(row.begin() + 1, row.end()));
        }
        return result;
    }
};

// Frame 1 has two morning slots, 480–540 and 540–600 minutes (08:00–10:00). Frame 2 has one
// afternoon slot, 900–960 (15:00–16:00). T1 stands between M1 and M2 in the section.
const std::vector<std::vector<std::string>> morningAndAfternoon = {
    {"M1", "1ª", "480", "540", "1"}, {"T1", "Tarde 1ª", "900", "960", "2"}, {"M2", "2ª", "540", "600", "1"}};

} // namespace

TEST_F(DiasHorasTest, TwoChosenFramesGetHoursPerFrameAndEarlierFrameZero)
{
    // Both frame orders must give the same rows: frame 1 starts at 480, before frame 2 at 900, so
    // it is MARCO 0 whichever is listed first.
    for (const auto& codes : {std::vector<std::string>{"1", "2"}, std::vector<std::string>{"2", "1"}}) {
        loadFromFile({frames(codes), slots(morningAndAfternoon)});
        // Picks list entries 1 then 0, so both frames are chosen and the click order differs from
        // list order.
        userInterface.frameDialogScript = {select({1, 0})};
        exportacion.CrearDiasHoras();
        // Seven days times three slots.
        EXPECT_EQ(rows("DIASHORAST").size(), 21u);
        // DIHO is the day times ten plus the hour within its frame. M1 and T1 are each their
        // frame's first hour, so both are 71; M2 is frame 1's second hour, 72.
        EXPECT_EQ(day(7), (Table2{{u"71", u"1", u"M1", u"1ª", u"08:00", u"09:00", u"60", u"0", u"1"},
                                  {u"71", u"1", u"T1", u"Tarde 1ª", u"15:00", u"16:00", u"60", u"1", u"2"},
                                  {u"72", u"2", u"M2", u"2ª", u"09:00", u"10:00", u"60", u"0", u"1"}}))
            << "frame " << codes[0] << " listed first";
        EXPECT_EQ(rows("DIASHORAST")[0].at("TEXTODIA"), u"");
    }
    // One showing per export run over the two loop passes: a valid first choice is not asked
    // again, so shownAgain stays false.
    EXPECT_EQ(userInterface.frameDialogShowings, 2);
    EXPECT_FALSE(exportacion.shownAgain);
}

// Evening and night frames end, or even begin, after midnight: their times
// go on past 24:00, and the earlier start still makes frame 0.
TEST_F(DiasHorasTest, NightFramesRunPastMidnight)
{
    // N starts at 1440 (24:00) and T at 1380 (23:00), so T is MARCO 0 though N is listed and
    // chosen first. The ends 1530 and 1495 give 25:30 and 24:55 instead of wrapping.
    const std::vector<std::vector<std::string>> night = {{"N1", "Noche 1ª", "1440", "1530", "N"},
                                                         {"T1", "Tarde 1ª", "1380", "1495", "T"}};
    loadFromFile({frames({"N", "T"}), slots(night)});
    userInterface.frameDialogScript = {select({0, 1})};
    exportacion.CrearDiasHoras();
    // Each frame has one slot, so both rows are hour 1 of day 3 (DIHO 31). MINUTOS is end minus
    // start: 1530 − 1440 = 90 and 1495 − 1380 = 115.
    EXPECT_EQ(day(3), (Table2{{u"31", u"1", u"N1", u"Noche 1ª", u"24:00", u"25:30", u"90", u"1", u"N"},
                              {u"31", u"1", u"T1", u"Tarde 1ª", u"23:00", u"24:55", u"115", u"0", u"T"}}));

    // Alone, a frame that starts after midnight is frame 0 as any other.
    loadFromFile({frames({"N"}), slots({{"N1", "Noche 1ª", "1500", "1560", "N"}})});
    // No script is queued here, because with one frame the export does not show the dialog.
    exportacion.CrearDiasHoras();
    EXPECT_EQ(day(1), (Table2{{u"11", u"1", u"N1", u"Noche 1ª", u"25:00", u"26:00", u"60", u"0", u"N"}}));
}

TEST_F(DiasHorasTest, SingleFrameNeedsNoDialogAndTimesAreWritten)
{
    // Only three of these five slots make rows: "3" belongs to OTRO, and "4" has no other fields.
    loadFromFile({frames({"M"}), slots({{"1", "Primera hora de la mañana", "", "55", "M"},
                                        {"2", "Segunda", "5", "600", "M"},
                                        {"3", "Otra", "600", "1440", "OTRO"},
                                        {"4"},
                                        {"CODIGO-LARGO-X", "Tercera", "600", "1440", "M"}})});
    exportacion.CrearDiasHoras();
    // A lone frame is taken without asking.
    EXPECT_EQ(userInterface.frameDialogShowings, 0);
    // The kept slots are numbered 1 to 3 in order, giving DIHO 11 to 13. An empty start reads as 0
    // (00:00), so MINUTOS is 55. The text is cut to its first 15 characters and the long code to
    // 10, "CODIGO-LAR". 600 to 1440 gives 10:00 to 24:00 and 840 minutes.
    EXPECT_EQ(day(1),
              (Table2{{u"11", u"1", u"1", u"Primera hora de", u"00:00", u"00:55", u"55", u"0", u"M"},
                      {u"12", u"2", u"2", u"Segunda", u"00:05", u"10:00", u"595", u"0", u"M"},
                      {u"13", u"3", u"CODIGO-LAR", u"Tercera", u"10:00", u"24:00", u"840", u"0", u"M"}}));
}

TEST_F(DiasHorasTest, FramesStartingTogetherKeepDocumentOrderAndOneFrameUsesItsOwnSlots)
{
    // A1 and B1 both start at 480, while C1 starts earlier at 400; only B and A are chosen at
    // first.
    loadFromFile({frames({"B", "A", "C"}), slots({{"A1", "a", "480", "540", "A"},
                                                  {"B1", "b", "480", "540", "B"},
                                                  {"C1", "c", "400", "440", "C"}})});
    // List entries 0 and 1 are B and A, following the frame section's order.
    userInterface.frameDialogScript = {select({0, 1})};
    exportacion.CrearDiasHoras();
    // With equal starts, B, earlier in the document, is MARCO 0 and A is 1, even though A's row
    // comes first in the table.
    EXPECT_EQ(columns("DIASHORAST", {"DIHO", "MARCO", "MARCOXML"})[0],
              (std::vector<std::u16string>{u"11", u"1", u"A"}));
    EXPECT_EQ(columns("DIASHORAST", {"DIHO", "MARCO", "MARCOXML"})[1],
              (std::vector<std::u16string>{u"11", u"0", u"B"}));

    // Without reloading, a second run picks C alone. A single chosen frame is MARCO 0, and only
    // its own slot, C1, is used.
    userInterface.frameDialogScript = {select({2})};
    exportacion.CrearDiasHoras();
    EXPECT_EQ(columns("DIASHORAST", {"DIHO", "MARCO", "MARCOXML"})[0],
              (std::vector<std::u16string>{u"11", u"0", u"C"}));
    // Seven rows, one per day: the second run replaces the first run's rows instead of adding to
    // them.
    EXPECT_EQ(rows("DIASHORAST").size(), 7u);
}

TEST_F(DiasHorasTest, InvalidChoiceShowsTheDialogAgain)
{
    loadFromFile({frames({"1", "2", "3"}), slots(morningAndAfternoon)});
    // Three showings: none chosen, then all three, then a valid single frame. Each refusal shows
    // its message and then the dialog again.
    userInterface.frameDialogScript = {select({}), select({0, 1, 2}), select({0})};
    exportacion.CrearDiasHoras();
    EXPECT_EQ(userInterface.frameDialogShowings, 3);
    EXPECT_TRUE(exportacion.shownAgain);
    EXPECT_EQ(
        userInterface.messages,
        (std::vector<std::string>{
            "Debe al menos seleccionar 1 Marco Horario.",
            "Demasiados Marcos Horarios seleccionados.\r\nComo máximo puede seleccionar 2 Marcos Horarios"}));
    // The two slots of frame 1 (M1 and M2) on seven days.
    EXPECT_EQ(rows("DIASHORAST").size(), 14u);
}

TEST_F(DiasHorasTest, DataThatCannotBecomeSlotsEndsTheRunWithAClearMessage)
{
    // A start written as a clock time instead of minutes cannot be read. The error names the
    // slot's code and text and quotes the value.
    loadFromFile({frames({"M"}), slots({{"7", "Séptima", "14:30", "900", "M"}})});
    std::string message = errorOf([&] { exportacion.CrearDiasHoras(); });
    EXPECT_NE(message.find("tramo horario «7» (Séptima)"), std::string::npos) << message;
    EXPECT_NE(message.find("«14:30»"), std::string::npos) << message;

    // Frames run past midnight, and hours keep two digits: 0 to 5999 minutes
    // (00:00 to 99:59). Beyond that, whatever the integer holds, is no time.
    for (const char* minutes : {"-1", "6000", "-9223372036854775808", "9223372036854775807"}) {
        // 900 is a valid start, so only the end is out of range. The message quotes the value
        // exactly as written, even for the 64-bit extremes.
        loadFromFile({frames({"M"}), slots({{"7", "Séptima", "900", minutes, "M"}})});
        message = errorOf([&] { exportacion.CrearDiasHoras(); });
        EXPECT_NE(
            message.find("La hora de fin del tramo horario «7» (Séptima) no está entre 0 y 5999 minutos"),
            std::string::npos)
            << message;
        EXPECT_NE(message.find(std::string("«") + minutes + "»"), std::string::npos) << message;
    }
    // 5999 is the top of the range and still converts: 99 hours 59 minutes.
    loadFromFile({frames({"M"}), slots({{"N", "Noche", "0", "5999", "M"}})});
    exportacion.CrearDiasHoras();
    EXPECT_EQ(day(1), (Table2{{u"11", u"1", u"N", u"Noche", u"00:00", u"99:59", u"5999", u"0", u"M"}}));

    // A document with no frame section stops the run and leaves DIASHORAST with no rows.
    loadFromFile({slots(morningAndAfternoon)});
    message = errorOf([&] { exportacion.CrearDiasHoras(); });
    EXPECT_NE(message.find("ningún marco horario"), std::string::npos) << message;
    EXPECT_TRUE(rows("DIASHORAST").empty());

    // The dialog offers the frames of the document the export read, even
    // when the chosen file has changed since.
    loadFromFile({frames({"1", "2"}), slots(morningAndAfternoon)});
    // The file now holds an unclosed root element, which would not parse if read again.
    test::writeBytes(exportacion.filenameXML, "<SERVICIO>");
    userInterface.frameDialogScript = {select({1})};
    exportacion.CrearDiasHoras();
    EXPECT_EQ(userInterface.frameDialogShowings, 1);
    EXPECT_EQ(rows("DIASHORAST").size(), 7u) << "seven days of the afternoon's one hour";
}

TEST(Plantihoras, ShowsTheClickedFrameAndBuildsTheResultInListOrder)
{
    test::TemporaryDirectory directory;
    // Four frames, two of them sharing code "2" and one with a 12-character code. Slots a and b
    // belong to frame 1, c to frame 2, and none to CODIGO-DE-12.
    test::writeBytes(
        directory / "centro.xml",
        Xml::document({Xml::section("JORNADAS_ESCOLARES", {{"1", "Mañana", "01/09", "30/06"},
                                                           {"2", "Tarde", "02/09", "29/06"},
                                                           {"CODIGO-DE-12", "Noche", "03/09", "28/06"},
                                                           {"2", "Tarde bis", "04/09", "27/06"}}),
                       Xml::section("TRAMOS_HORARIOS", {{"a", " 1ª ", "0", "0", "1"},
                                                        {"b", "2ª", "0", "0", "1"},
                                                        {"c", "T1", "0", "0", "2"}})}));
    test::ScriptedInterface userInterface;
    test::FramesOfFile framesOfFile(directory / "centro.xml");
    Plantihoras& dialog = framesOfFile.logic;
    // Activation lists every frame code in document order and shows the first frame with its slot
    // texts, untrimmed.
    dialog.FormActivate();
    EXPECT_EQ(dialog.frameCodes(), (std::vector<std::u16string>{u"1", u"2", u"CODIGO-DE-12", u"2"}));
    EXPECT_EQ(dialog.labelNombre(), u"Mañana");
    EXPECT_EQ(dialog.hourTexts(), (std::vector<std::u16string>{u" 1ª ", u"2ª"}));

    // Selecting and clicking the third entry shows that frame; it has no slots, so the hour list
    // is empty.
    dialog.setSelected(2, true);
    dialog.framesClick(2);
    EXPECT_EQ(dialog.labelNombre(), u"Noche");
    EXPECT_TRUE(dialog.hourTexts().empty());
    // Entry 0 is selected but entry 1 is clicked, and the click alone decides the frame shown. For
    // the duplicate code "2" that is the later record, dated 04/09.
    dialog.setSelected(0, true);
    dialog.framesClick(1);
    EXPECT_EQ(dialog.labelNombre(), u"Tarde bis") << "a later frame with the same code is shown";
    EXPECT_EQ(dialog.labelPlanFec1(), u"04/09");
    // Closing with entries 0 and 2 selected is a valid choice. resultado joins their codes in list
    // order (entry 0 before entry 2, though it was selected later), each padded or cut to 10
    // characters: "1" plus nine blanks, then "CODIGO-DE-".
    dialog.FormClose(userInterface);
    EXPECT_TRUE(dialog.resultMH);
    EXPECT_EQ(dialog.resultado, u"1         CODIGO-DE-");
    EXPECT_TRUE(userInterface.messages.empty());

    dialog.FormActivate();
    EXPECT_FALSE(dialog.isSelected(0)) << "activation refills the list and loses the selection";
}

TEST(Plantihoras, OneSlotRecordLeavesTheHoursEmpty)
{
    test::TemporaryDirectory directory;
    // Frame records with only a code and a name, and a single slot record belonging to frame 1.
    test::writeBytes(directory / "centro.xml",
                     Xml::document({Xml::section("JORNADAS_ESCOLARES", {{"1", "M"}, {"2", "T"}}),
                                    Xml::section("TRAMOS_HORARIOS", {{"a", "1ª", "0", "0", "1"}})}));
    test::FramesOfFile framesOfFile(directory / "centro.xml");
    Plantihoras& dialog = framesOfFile.logic;
    // Although that slot belongs to the first frame, which activation shows, the hour list stays
    // empty and noChoiceReason is empty.
    dialog.FormActivate();
    EXPECT_TRUE(dialog.hourTexts().empty());
    EXPECT_TRUE(dialog.noChoiceReason().empty());
}
