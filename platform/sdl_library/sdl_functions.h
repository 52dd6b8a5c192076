#pragma once
// The functions of SDL the game calls for its sound, its gamepads and the
// Wayland backend's event queue, each named once: a list macro that takes
// the macro to apply to each name. It includes nothing, so that a stand-in
// library (the tests') can be made from the same list. A call that SDL's
// headers make a macro (SDL_LoadWAV) is listed by the function it names.

// clang-format off
#define SDL_LIBRARY_FUNCTIONS(F)                                                                             \
  /* the library's own state */                                                                              \
  F(SDL_InitSubSystem) F(SDL_QuitSubSystem) F(SDL_Quit) F(SDL_SetHint) F(SDL_SetHintWithPriority)            \
  F(SDL_ClearError) F(SDL_TLSCleanup) F(SDL_PeepEvents) F(SDL_PushEvent)                                     \
  /* the sound device */                                                                                     \
  F(SDL_OpenAudioDevice) F(SDL_PauseAudioDevice) F(SDL_CloseAudioDevice) F(SDL_GetNumAudioDevices)           \
  /* the clips */                                                                                            \
  F(SDL_RWFromConstMem) F(SDL_LoadWAV_RW) F(SDL_FreeWAV) F(SDL_NewAudioStream) F(SDL_AudioStreamPut)         \
  F(SDL_AudioStreamAvailable) F(SDL_AudioStreamGet) F(SDL_FreeAudioStream)                                   \
  /* the gamepads */                                                                                         \
  F(SDL_GameControllerOpen) F(SDL_GameControllerClose) F(SDL_GameControllerPath) F(SDL_GameControllerUpdate) \
  F(SDL_NumJoysticks) F(SDL_JoystickGetDeviceInstanceID) F(SDL_JoystickIsVirtual) F(SDL_JoystickOpen)        \
  F(SDL_JoystickClose) F(SDL_JoystickInstanceID)                                                             \
  /* the tests' virtual pads */                                                                              \
  F(SDL_JoystickAttachVirtualEx) F(SDL_JoystickDetachVirtual) F(SDL_JoystickSetVirtualButton)                \
  F(SDL_JoystickSetVirtualAxis) F(SDL_GameControllerGetButtonFromString) F(SDL_GameControllerGetAxisFromString)
// clang-format on
