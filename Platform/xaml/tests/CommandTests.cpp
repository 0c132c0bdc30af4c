/*
 * Checks when commands bound in markup run: on a click, on event triggers attached as behaviors,
 * and on checking or unchecking. SetUp loads kPage first and then sets a CommandModel as the
 * root's DataContext, from which the bindings read their commands. A command that runs appends its
 * name and parameter to runs, while the markup's handlers append to handled. Comparing the two
 * lists shows which path an event took and in what order. The commands refer to the fixture's runs
 * list, so it has to exist whenever one of them executes.
 */
#include "Platform/xaml/Command.h"
#include "Platform/xaml/Markup.h"
#include "Platform/xaml/ObservableObject.h"
#include "Platform/xaml/tests/PackageContentTest.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

namespace Platform::Xaml {
namespace {

// Records each run with its parameter as text ("<none>" for an empty one).
class RecordingCommand : public ICommand {
public:
    // Keeps a reference to runs, so the caller's list must outlive every execution of the command.
    RecordingCommand(std::vector<std::string>& runs, std::string name, bool enabled = true)
        : runs_(runs), name_(std::move(name)), enabled_(enabled)
    {
    }
    // The parameter plays no part; the answer is fixed when the command is made.
    bool CanExecute(const std::any&) const override { return enabled_; }
    void Execute(const std::any& parameter) const override
    {
        std::string text = "<none>";
        if (auto* held = std::any_cast<std::string>(&parameter))
            text = *held;
        else if (auto* number = std::any_cast<double>(&parameter))
            text = std::to_string(static_cast<int>(*number));
        runs_.push_back(name_ + ":" + text);
    }

private:
    std::vector<std::string>& runs_;
    std::string name_;
    bool enabled_;
};

// A view model whose command properties give a new command on every read, as the application's do.
class CommandModel : public ObservableObject {
public:
    explicit CommandModel(std::vector<std::string>& runs)
    {
        // The getters run long after this loop. Each copies the pointer to a string literal, which
        // lives as long as the program, and refers to the caller's list rather than to anything
        // local to the constructor.
        for (const char* name : {"Apply", "Press", "Enter", "Leave", "On", "Off"})
            AddBindableProperty(name, [&runs, name] {
                return ToBound(std::make_shared<RecordingCommand>(runs, name));
            });
        // The one command whose CanExecute answers false.
        AddBindableProperty("Refused", [&runs] { return ToBound(std::make_shared<RecordingCommand>(runs, "Refused", false)); });
    }
    NORVIK_NOTIFYING_PROPERTY(std::int32_t, Mode)
};

// Several elements carry two paths for one event so that the tests can tell them apart: refused
// has a command and a Click handler, card has a handler and a trigger for PointerEntered. Of the
// two radio buttons only first has an Unchecked handler.
constexpr const char* kPage = R"(<Grid xmlns="x" xmlns:x="y" xmlns:Interactivity="i" xmlns:Core="c">
  <Button x:Name="apply" Command="{Binding Apply}" CommandParameter="2"/>
  <Button x:Name="bound" Command="{Binding Apply}" CommandParameter="{Binding Mode}"/>
  <Button x:Name="refused" Command="{Binding Refused}" Click="OnClick"/>
  <Grid x:Name="card" PointerEntered="OnEnter">
    <Interactivity:Interaction.Behaviors>
      <Core:EventTriggerBehavior EventName="PointerPressed">
        <Core:InvokeCommandAction Command="{Binding Press}" CommandParameter="card"/>
      </Core:EventTriggerBehavior>
      <Core:EventTriggerBehavior EventName="PointerEntered">
        <Core:InvokeCommandAction Command="{Binding Enter}"/>
      </Core:EventTriggerBehavior>
      <Core:EventTriggerBehavior EventName="PointerExited">
        <Core:InvokeCommandAction Command="{Binding Leave}"/>
      </Core:EventTriggerBehavior>
    </Interactivity:Interaction.Behaviors>
  </Grid>
  <ToggleButton x:Name="toggle">
    <Interactivity:Interaction.Behaviors>
      <Core:EventTriggerBehavior EventName="Checked">
        <Core:InvokeCommandAction Command="{Binding On}"/>
      </Core:EventTriggerBehavior>
      <Core:EventTriggerBehavior EventName="Unchecked">
        <Core:InvokeCommandAction Command="{Binding Off}"/>
      </Core:EventTriggerBehavior>
    </Interactivity:Interaction.Behaviors>
  </ToggleButton>
  <HyperlinkButton x:Name="link" GotFocus="OnGot" LostFocus="OnLost"/>
  <RadioButton x:Name="first" GroupName="g" Unchecked="OnUnchecked"/>
  <RadioButton x:Name="second" GroupName="g"/>
</Grid>)";

class CommandTest : public Testing::PackageContentTest {
protected:
    void SetUp() override
    {
        // The override replaces the inherited SetUp, so that one has to be called explicitly, and
        // before the inherited Write is used.
        PackageContentTest::SetUp();
        Write("Comp/Page.xaml", kPage);
        tree = LoadMarkup("ms-appx:///Comp/Page.xaml", "Comp/Resources",
                          {{"OnClick", [this](Element&) { handled.push_back("click"); }},
                           {"OnEnter", [this](Element&) { handled.push_back("enter"); }},
                           {"OnGot", [this](Element&) { handled.push_back("got"); }},
                           {"OnLost", [this](Element&) { handled.push_back("lost"); }},
                           {"OnUnchecked", [this](Element& sender) { handled.push_back("unchecked " + sender.Name()); }}});
        // Set after loading, so the bindings have to pick up a DataContext that arrives later.
        model = std::make_shared<CommandModel>(runs);
        tree.root->DataContext(model);
    }

    MarkupTree tree;
    std::vector<std::string> runs;
    std::vector<std::string> handled;
    std::shared_ptr<CommandModel> model;
};

TEST_F(CommandTest, AClickRunsTheBoundCommandWithItsParameterOnlyWhenItCanExecute)
{
    // The first click passes the fixed "2". Mode is changed after the binding was made, so the
    // second must pass the value current at the click and give "Apply:3". The third adds nothing
    // to runs, as Refused cannot execute.
    tree.Named("apply")->UserClick();
    model->Mode(3);
    tree.Named("bound")->UserClick();
    tree.Named("refused")->UserClick();
    EXPECT_EQ(runs, (std::vector<std::string>{"Apply:2", "Apply:3"}));
    // The click's own handler runs whatever the command says.
    EXPECT_EQ(handled, std::vector<std::string>{"click"});

    // Nothing runs on what the user cannot click.
    tree.Named("apply")->IsEnabled(false);
    tree.Named("apply")->UserClick();
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(CommandTest, EventTriggersRunTheirCommandsBesideTheMarkupHandlers)
{
    auto card = tree.Named("card");
    card->UserPointer(PointerAction::Entered);
    card->UserPointer(PointerAction::Pressed);
    card->UserPointer(PointerAction::Exited);
    // The runs follow the order of the pointer actions, not that of the triggers in the markup,
    // where the one for PointerPressed comes first. Only that one has a CommandParameter; the
    // others run with an empty one.
    EXPECT_EQ(runs, (std::vector<std::string>{"Enter:<none>", "Press:card", "Leave:<none>"}));
    EXPECT_EQ(handled, std::vector<std::string>{"enter"});

    // A collapsed card takes no pointer; leaving is still told.
    runs.clear();
    card->Visibility(Visibility::Collapsed);
    card->UserPointer(PointerAction::Pressed);
    card->UserPointer(PointerAction::Exited);
    EXPECT_EQ(runs, std::vector<std::string>{"Leave:<none>"});
}

TEST_F(CommandTest, ATogglesCheckingAndUncheckingReachTheirCommandsButABindingsChangeDoesNot)
{
    auto toggle = tree.Named("toggle");
    toggle->UserClick();
    EXPECT_EQ(toggle->IsChecked(), true);
    toggle->UserClick();
    EXPECT_EQ(toggle->IsChecked(), false);
    EXPECT_EQ(runs, (std::vector<std::string>{"On:<none>", "Off:<none>"}));

    // The view model publishing its state back must not run its own commands again.
    toggle->SetValue("IsChecked", BoundValue{true});
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(CommandTest, FocusAndUncheckingReachTheirHandlers)
{
    auto link = tree.Named("link");
    link->UserFocus(true);
    link->UserFocus(false);
    tree.Named("first")->UserClick();
    // Checking second unchecks first through their shared group, so the handler gets first as its
    // sender although the user clicked the other button.
    tree.Named("second")->UserClick();
    EXPECT_EQ(handled, (std::vector<std::string>{"got", "lost", "unchecked first"}));
    EXPECT_EQ(link->InputEventsHandled(), (std::vector<std::string>{"GotFocus", "LostFocus"}));
    // Triggers count as handled events too. PointerEntered has both a handler and a trigger on
    // card but is listed once.
    EXPECT_EQ(tree.Named("card")->InputEventsHandled(),
              (std::vector<std::string>{"PointerPressed", "PointerEntered", "PointerExited"}));
}

TEST_F(CommandTest, APageThatLostItsViewModelRunsNoCommand)
{
    // Both references have to go: the tree's through the empty DataContext and the fixture's
    // through reset. The elements stay clickable and must simply find no command.
    tree.root->DataContext(std::shared_ptr<ObservableObject>());
    model.reset();
    tree.Named("apply")->UserClick();
    tree.Named("card")->UserPointer(PointerAction::Pressed);
    EXPECT_TRUE(runs.empty());
}

TEST_F(CommandTest, TriggersTheReaderDoesNotKnowAreRefused)
{
    // One fault in each: an event name the reader does not know, a Command that is no binding, a
    // behavior other than EventTriggerBehavior, and a handler name that is absent from the empty
    // handler table.
    const char* broken[] = {
        R"(<Grid xmlns:I="i" xmlns:C="c"><I:Interaction.Behaviors><C:EventTriggerBehavior EventName="Swiped">)"
        R"(<C:InvokeCommandAction Command="{Binding A}"/></C:EventTriggerBehavior></I:Interaction.Behaviors></Grid>)",
        R"(<Grid xmlns:I="i" xmlns:C="c"><I:Interaction.Behaviors><C:EventTriggerBehavior EventName="PointerPressed">)"
        R"(<C:InvokeCommandAction Command="A"/></C:EventTriggerBehavior></I:Interaction.Behaviors></Grid>)",
        R"(<Grid xmlns:I="i" xmlns:C="c"><I:Interaction.Behaviors><C:DataTriggerBehavior/></I:Interaction.Behaviors></Grid>)",
        R"(<Grid PointerPressed="Missing"/>)",
    };
    for (const char* markup : broken) {
        // Each case overwrites the same path, so the loader has to read the content afresh every
        // time.
        Write("Comp/Broken.xaml", markup);
        EXPECT_THROW(LoadMarkup("ms-appx:///Comp/Broken.xaml", "Comp/Resources", {}), MarkupError) << markup;
    }
}

} // namespace
} // namespace Platform::Xaml
