/*
 * Plays clips on SDL_mixer channels. Play decodes a clip through a cache, picks a free channel and
 * records the new voice's id for it. The later calls turn a handle back into a channel only while
 * that id is still recorded there. The mixer is global to the process, so only one instance can be
 * open at a time.
 */
#include "engine/audio/SdlMixerOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace {

bool g_open = false;

// Adding 0.5 before the cast rounds to the nearest step: with a maximum of 128, 0.7 gives 89.6 and
// so 90.
int MixVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

std::unique_ptr<SdlMixerOutput> SdlMixerOutput::Open(std::string& error) {
    if (g_open) {
        error = "the mixer is already open";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = Mix_GetError();
        // Balances the successful init above, as SDL counts the users of each subsystem.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlMixerOutput> out(new SdlMixerOutput());
    const char* driver = SDL_GetCurrentAudioDriver();
    out->driver_ = driver ? driver : "unknown";
    Mix_AllocateChannels(kInitialChannels);
    out->channelVoice_.assign(kInitialChannels, 0);
    g_open = true;
    return out;
}

SdlMixerOutput::~SdlMixerOutput() {
    // Halted first, so that no channel still reads a chunk while it is freed.
    Mix_HaltChannel(-1);
    for (auto& [clip, d] : decoded_)
        if (d.chunk) Mix_FreeChunk(d.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

// The cache is keyed by the clip's address, which a different clip may occupy later. Name, data
// pointer and size are therefore compared too, and a mismatch decodes again. A failed decode is
// stored as null, so it is neither retried nor logged again for the same clip.
Mix_Chunk* SdlMixerOutput::Chunk(const AudioClip& clip) {
    auto it = decoded_.find(&clip);
    if (it != decoded_.end()) {
        Decoded& d = it->second;
        if (d.name == clip.name && d.bytes == clip.data.data() && d.size == clip.data.size()) return d.chunk;
        if (d.chunk) Mix_FreeChunk(d.chunk);
        decoded_.erase(it);
    }
    Decoded d{clip.name, clip.data.data(), clip.data.size(), nullptr};
    if (SDL_RWops* rw = SDL_RWFromConstMem(clip.data.data(), static_cast<int>(clip.data.size()))) {
        // Closed here: the mixer leaks it on some unrecognised data when asked to close it.
        d.chunk = Mix_LoadWAV_RW(rw, 0);
        SDL_RWclose(rw);
    }
    if (!d.chunk) Log::Warning("Cannot decode the audio clip '{0}': {1}", clip.name, Mix_GetError());
    return decoded_.emplace(&clip, std::move(d)).first->second.chunk;
}

int SdlMixerOutput::FreeChannel() {
    // A paused channel still counts as playing, so paused sounds keep their channels.
    for (int i = 0; i < channelCount(); ++i)
        if (!Mix_Playing(i)) return i;
    if (channelCount() >= kMaxChannels) {
        if (!capWarned_) Log::Warning("{0} sounds at once; further sounds are dropped", kMaxChannels);
        capWarned_ = true;
        return -1;
    }
    // The old count is the index of the first new channel: growing from 8 to 16 returns 8.
    int first = channelCount();
    int grown = std::min(kMaxChannels, first * 2);
    Mix_AllocateChannels(grown);
    channelVoice_.resize(grown, 0);
    return first;
}

// Returns -1 for a handle whose channel has moved on. If voice 7 played on channel 3 and voice 9
// plays there now, the handle of voice 7 no longer matches.
int SdlMixerOutput::ChannelOf(AudioVoice voice) const {
    if (!voice.valid() || voice.channel < 0 || voice.channel >= channelCount()) return -1;
    return channelVoice_[voice.channel] == voice.id ? voice.channel : -1;
}

AudioVoice SdlMixerOutput::Play(const AudioClip& clip, float volume, bool loop) {
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return {};
    int ch = FreeChannel();
    if (ch < 0) return {};
    // The volume first, so that the mixer thread never mixes a first buffer at the old one.
    Mix_Volume(ch, MixVolume(volume));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        Log::Warning("Cannot play the audio clip '{0}': {1}", clip.name, Mix_GetError());
        return {};
    }
    AudioVoice v{ch, AudioOutput::NewVoiceId()};
    // The id stays after the sound ends by itself, so a matching id does not mean that the channel
    // is playing; the calls that care ask the mixer as well.
    channelVoice_[ch] = v.id;
    return v;
}

void SdlMixerOutput::Pause(AudioVoice voice) {
    int ch = ChannelOf(voice);
    if (ch >= 0 && Mix_Playing(ch)) Mix_Pause(ch);
}

void SdlMixerOutput::Resume(AudioVoice voice) {
    int ch = ChannelOf(voice);
    if (ch >= 0 && Mix_Playing(ch)) Mix_Resume(ch);
}

void SdlMixerOutput::Stop(AudioVoice voice) {
    int ch = ChannelOf(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    channelVoice_[ch] = 0;
}

void SdlMixerOutput::SetVolume(AudioVoice voice, float volume) {
    int ch = ChannelOf(voice);
    if (ch >= 0) Mix_Volume(ch, MixVolume(volume));
}

bool SdlMixerOutput::IsPlaying(AudioVoice voice) {
    int ch = ChannelOf(voice);
    // The mixer counts a paused channel as playing, hence the second question.
    return ch >= 0 && Mix_Playing(ch) && !Mix_Paused(ch);
}
