#include "commands/BuiltInCommands.h"

#include "commands/CommandManager.h"

#include <map>
#include <memory>

namespace
{
struct BuiltInCommand
{
    std::unique_ptr<CommandInfo> record;
    std::function<void()> body;
};

// One record per name for the run: the manager keeps pointers to the last and running records.
std::map<std::wstring, BuiltInCommand>& BuiltInCommands()
{
    static std::map<std::wstring, BuiltInCommand> commands;
    return commands;
}

// The native function of every built-in record: runs the body of the record that is running.
void RunBuiltInBody()
{
    const CommandManager* manager = GetCommandManager();
    const CommandInfo* running = manager ? manager->GetRunningCommand() : nullptr;
    for (const auto& [name, command] : BuiltInCommands())
        if (command.record.get() == running && command.body)
            command.body();
}
} // namespace

void LaunchBuiltInCommand(const std::wstring& name, std::function<void()> body)
{
    CommandManager* manager = GetCommandManager();
    if (!manager)
        return;
    BuiltInCommand& command = BuiltInCommands()[name];
    if (!command.record)
        command.record = std::make_unique<CommandInfo>(name, name, L"", L"", L"", L"", &RunBuiltInBody);
    command.body = std::move(body);
    manager->BeginLaunchCommand(command.record.get(), false);
}
