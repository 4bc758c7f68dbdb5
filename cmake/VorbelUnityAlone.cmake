# Sources a unity build compiles on their own: each defines a file-local name (a helper, a
# constant, or an alias such as `using Model = ...` or `namespace T = ...`) that another source of
# its library or test suite defines too, which would clash in one batch. A new source that
# clashes so fails only the unity build (CI); add it here.
set(VORBEL_UNITY_ALONE
  MachineSensors/Sampling/ProcessReader.cpp
  MonitorModel/Settings/LoadedModelRows.cpp
  MonitorModel/Settings/LoadedModelVerdict.cpp
  MonitorUI/Cards/MachineCardCompact.cpp
  MonitorUI/Cards/MachineCardTiny.cpp
  MonitorUI/CoreTiles/Tile10CoreTypeSplit.cpp
  MonitorUI/CoreTiles/Tile11CoreTimeline.cpp
  MonitorUI/CoreTiles/Tile11CoreTimelineModel.cpp
  MonitorUI/CoreTiles/Tile12PerCoreBars.cpp
  MonitorUI/CoreTiles/Tile13PerCoreLines.cpp
  MonitorUI/CoreTiles/Tile13PerCoreLinesModel.cpp
  MonitorUI/CoreTiles/Tile14TopApps.cpp
  MonitorUI/DetailWindow/DetailTileCard.cpp
  MonitorUI/DetailWindow/DetailView.cpp
  MonitorUI/HistoryTiles/Tile02SmoothArea.cpp
  MonitorUI/HistoryTiles/Tile03MirroredNetwork.cpp
  MonitorUI/HistoryTiles/Tile04GhostLine.cpp
  MonitorUI/HistoryTiles/Tile05HeatRibbon.cpp
  MonitorUI/HistoryTiles/Tile09ThrottleChart.cpp
  MonitorUI/HistoryTiles/Tile09ThrottleLabels.cpp
  MonitorUI/HistoryTiles/Tile09ThrottleModel.cpp
  MonitorUI/HistoryTiles/Tile15PowerDraw.cpp
  MonitorUI/MemoryTiles/Tile21MemoryPressureBand.cpp
  MonitorUI/MemoryTiles/Tile21MemoryPressureGauge.cpp
  MonitorUI/MemoryTiles/Tile22MemoryBreakdown.cpp
  MonitorUI/MemoryTiles/TopAppsTiles.cpp
  MonitorUI/Settings/AIModelsPage.cpp
  MonitorUI/Settings/AlertRulesGroup.cpp
  MonitorUI/Settings/FloatingPanelHeader.cpp
  MonitorUI/Settings/FloatingPanelPage.cpp
  MonitorUI/Settings/MenuBarPage.cpp
  MonitorUI/Settings/NumberStepperRow.cpp
  MonitorUI/Settings/OllamaStartupSettings.cpp
  MonitorUI/Settings/RunnerCard.cpp
  MonitorUI/Settings/SettingsControls.cpp
  MonitorUI/Settings/SettingsPages.cpp
  MonitorUI/Settings/SettingsSidebar.cpp
  MonitorUI/Settings/SettingsView.cpp
  MonitorUI/Settings/StatListEditor.cpp
  MonitorUI/Settings/WelcomeView.cpp
  MonitorUI/Theme/StateStyle.cpp
  MonitorUI/Widgets/HeatWidgetView.cpp
  MonitorUI/Widgets/MemoryWidgetView.cpp
  MonitorUI/Widgets/PowerWidgetView.cpp
  Platform/Base/CalendarMath.cpp
  Platform/Desktop/App/TerminationSignals.cpp
  Platform/Desktop/Appearance/PortalAppearance.cpp
  Platform/Desktop/Notifications/NotificationPermission.cpp
  Platform/Desktop/Power/LogindSleepWatch.cpp
  Platform/Desktop/StatusItem/StatusItem.cpp
  Platform/ViewKit/Internal/TextEngine.cpp
  Platform/ViewKit/Layers/Layer.cpp
  SpeedTestUI/SpeedTestWindowView.cpp
  Vorbel/Dropdown/DropdownFooter.cpp
  Vorbel/SelfCheck/DetailWindowChecks.cpp
  Vorbel/Services/AppGroup.cpp
  Vorbel/Services/HttpsAnalyticsClient.cpp
  Vorbel/Services/Updates.cpp
  Vorbel/Services/WidgetPublisher.cpp
  Vorbel/Startup/AppDelegate.cpp
  VorbelWidgets/PluginTable.cpp
  ZidedezUzar/History/HistoryLock.cpp
  ZidedezUzar/History/HistoryStore.cpp
  ZidedezUzar/History/LiveHistory.cpp
  ZidedezUzar/Layouts/FloatingPanelStarter.cpp
  ZidedezUzar/Layouts/MenuBarItem.cpp
  ZidedezUzar/LocalAI/RecorderFolder.cpp
  ZidedezUzar/LocalAI/RecorderImport.cpp
  ZidedezUzar/LocalAI/RunnerKind.cpp
  ZidedezUzar/WidgetFeed/WidgetStat.cpp
  tests/MachineSensors/Runners/RunnerMonitorTests.cpp
  tests/MonitorModel/Settings/FitCheckTests.cpp
  tests/MonitorModel/UsageTests.cpp
  tests/MonitorUI/Cards/MachineCardRowTests.cpp
  tests/MonitorUI/Charts/GraphMotionTests.cpp
  tests/MonitorUI/Charts/LiveLevelTests.cpp
  tests/MonitorUI/Charts/LiveLevelViewTests.cpp
  tests/MonitorUI/Charts/LiveNowDotTests.cpp
  tests/MonitorUI/Charts/LiveSlideMotionTests.cpp
  tests/MonitorUI/Charts/NumberRollViewTests.cpp
  tests/MonitorUI/CoreTiles/CoreTileModelTests.cpp
  tests/MonitorUI/HistoryTiles/ThrottleTileTests.cpp
  tests/MonitorUI/MemoryTiles/LoadedModelsModelTests.cpp
  tests/MonitorUI/MemoryTiles/MemoryTileModelTests.cpp
  tests/MonitorUI/MemoryTiles/MemoryTilePictureTests.cpp
  tests/MonitorUI/MenuBar/MenuBarStripModelTests.cpp
  tests/MonitorUI/MenuBar/MenuBarStripSpeechTests.cpp
  tests/MonitorUI/Theme/StatLabelTests.cpp
  tests/MonitorUI/Theme/StateStyleTests.cpp
  tests/MonitorUI/Widgets/WidgetLayoutTests.cpp
  tests/MonitorUI/Widgets/WidgetModelsTests.cpp
  tests/Platform/Base/CalendarMathTests.cpp
  tests/Platform/Base/TextCompareTests.cpp
  tests/Platform/Desktop/Notifications/FreedesktopNotificationsTests.cpp
  tests/Platform/Desktop/Windows/CompositorX11Tests.cpp
  tests/Platform/ViewKit/InteractionTests.cpp
  tests/SpeedTestUI/SpeedTestWindowModelTests.cpp
  tests/SpeedTestUI/SpeedTestWindowViewTests.cpp
  tests/Vorbel/Screenshots/FloatingPanelScreenshotsTests.cpp
  tests/Vorbel/Screenshots/MenuBarScreenshotsTests.cpp
  tests/Vorbel/Startup/LaunchModesTests.cpp
  tests/Vorbel/StatusItem/TrayStripFitTests.cpp
  tests/Vorbel/Windows/WindowRouterTests.cpp
  tests/ZidedezUzar/History/HistoryStoreTests.cpp
  tests/ZidedezUzar/History/LiveHistoryTests.cpp
  tests/ZidedezUzar/History/MinuteHistoryTests.cpp
  tests/ZidedezUzar/Layouts/FloatingPanelLayoutTests.cpp
  tests/ZidedezUzar/Layouts/FloatingPanelLayoutsTests.cpp
  tests/ZidedezUzar/Layouts/FloatingPanelWarningTests.cpp
  tests/ZidedezUzar/Layouts/MenuBarItemTests.cpp
  tests/ZidedezUzar/Layouts/MenuBarLayoutTests.cpp
  tests/ZidedezUzar/Snapshot/SnapshotReportTests.cpp
  tests/ZidedezUzar/Snapshot/StatFormatTests.cpp
  tests/ZidedezUzar/Snapshot/StatReadingTests.cpp
)
if(VORBEL_UNITY_BUILD)
  # The property belongs to the folder that makes the target, so it is set in every one.
  set(unity_folders ${VORBEL_LIBRARY_FOLDERS} tests bench fuzz)
  set(unity_scopes "")
  foreach(folder IN LISTS unity_folders)
    if(EXISTS "${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt" AND IS_DIRECTORY "${PROJECT_BINARY_DIR}/${folder}")
      list(APPEND unity_scopes "${PROJECT_SOURCE_DIR}/${folder}")
    endif()
  endforeach()
  list(TRANSFORM VORBEL_UNITY_ALONE PREPEND "${PROJECT_SOURCE_DIR}/")
  set_source_files_properties(${VORBEL_UNITY_ALONE} DIRECTORY ${unity_scopes}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
