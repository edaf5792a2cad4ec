#pragma once

// What a programmer window's buttons ask of its model, one command a button. Leaving is not a
// command: the window closes and the model is asked whether it may.
enum class ProgrammerCommand {
    // The line to the ECU.
    ReadMap,
    Burn,
    ReadScreens,
    ReadBuffer,
    // Files, notes and the printer: nothing goes to the ECU.
    Open,
    OpenTextMap,
    OpenBackup,
    OpenCapture,
    Save,
    EditAsGrid,
    InsertNote,
    Print,
    Clear,
    // The firmware window's tools.
    ReadFlash,
    DecodeImage,
    CheckImage,
    Reset,
    // The firmware window's single-command test buttons.
    SendSixteenBytes,
    SendFourBytes,
    SetupAddress,
    PageDown,
    PageUp,
    ReadRam,
    BlockRead,
    MassErase,
    ResetIncN,
    ShowIncN,
};

// True for a command that sends nothing to the ECU, so it stays usable after a burn stopped
// inside a block.
constexpr bool needsNoEcu(ProgrammerCommand command)
{
    switch (command) {
    case ProgrammerCommand::Open:
    case ProgrammerCommand::OpenTextMap:
    case ProgrammerCommand::OpenBackup:
    case ProgrammerCommand::OpenCapture:
    case ProgrammerCommand::Save:
    case ProgrammerCommand::EditAsGrid:
    case ProgrammerCommand::InsertNote:
    case ProgrammerCommand::Print:
    case ProgrammerCommand::Clear:
        return true;
    default:
        return false;
    }
}
