#pragma once

#include <QStringList>

// The controls of the three programmer windows (maps Form2, firmware Form7, screen capture
// Form6), named once for the models that write them and the window that builds them.
namespace ProgrammerControls {

inline constexpr char mapsWindow[] = "Form2";
inline constexpr char firmwareWindow[] = "Form7";
inline constexpr char captureWindow[] = "Form6";

// Boxes and readouts.
inline constexpr char description[] = "Text_ID";
inline constexpr char mapText[] = "LogText";
inline constexpr char verifyText[] = "LogText_Verify";
inline constexpr char transferLog[] = "Text1";
inline constexpr char statusLine[] = "Label_Message";
inline constexpr char progressBar[] = "Bar32";

// Buttons of every kind of window.
inline constexpr char readMapButton[] = "READecu_EEPROM";
inline constexpr char burnButton[] = "SENDecu_FILE";
inline constexpr char openButton[] = "open";
inline constexpr char saveButton[] = "save";
inline constexpr char noteButton[] = "Note";
inline constexpr char printButton[] = "print";
inline constexpr char clearButton[] = "clear";
inline constexpr char readBufferButton[] = "READ_Buffer";
inline constexpr char readScreensButton[] = "READ_ECUscreens";
inline constexpr char exitButton[] = "EXIT";
// The maps window's list of the backups made before each burn.
inline constexpr char backupsButton[] = "Backups";
// The maps window's way into the map workshop with its map text.
inline constexpr char editGridButton[] = "EditGrid";

// The firmware window's tools and single-command test buttons.
inline constexpr char openTextMapButton[] = "Command9";
inline constexpr char readFlashButton[] = "READflash_ECU";
inline constexpr char decodeImageButton[] = "DeCode_ARRAY";
inline constexpr char checkImageButton[] = "Write_ARRAY";
inline constexpr char resetButton[] = "RESET";
inline constexpr char sixteenBytesButton[] = "Command1";
inline constexpr char fourBytesButton[] = "Command2";
inline constexpr char setupAddressButton[] = "Command3";
inline constexpr char pageDownButton[] = "Command4";
inline constexpr char pageUpButton[] = "Command5";
inline constexpr char readRamButton[] = "Command6";
inline constexpr char blockReadButton[] = "Command7";
inline constexpr char massEraseButton[] = "Command8";
inline constexpr char resetIncNButton[] = "Command10";
inline constexpr char incNButton[] = "Command11";

// The screen capture window's own buttons.
inline constexpr char openCaptureButton[] = "open1";
inline constexpr char capturePrintButton[] = "print1";
inline constexpr char captureExitButton[] = "EXIT1";

// Every control of the three windows, for a programmer window's panel.
inline QStringList names()
{
    return {mapsWindow,
            firmwareWindow,
            captureWindow,
            description,
            mapText,
            verifyText,
            transferLog,
            statusLine,
            progressBar,
            readMapButton,
            burnButton,
            openButton,
            saveButton,
            noteButton,
            printButton,
            clearButton,
            readBufferButton,
            readScreensButton,
            exitButton,
            backupsButton,
            editGridButton,
            openTextMapButton,
            readFlashButton,
            decodeImageButton,
            checkImageButton,
            resetButton,
            sixteenBytesButton,
            fourBytesButton,
            setupAddressButton,
            pageDownButton,
            pageUpButton,
            readRamButton,
            blockReadButton,
            massEraseButton,
            resetIncNButton,
            incNButton,
            openCaptureButton,
            capturePrintButton,
            captureExitButton};
}

} // namespace ProgrammerControls
