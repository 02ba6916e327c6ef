/*
 * Animates a ring of images. Step brings the current one to full size and marks the one before it;
 * Shrink, given the elapsed seconds, reduces and fades the marked images until their width is 0.
 * Between steps currentImg is the next image to show, so Previous then gives the one shown last.
 */
#include "flow/LoadingRing.h"

#include <algorithm>

#include "engine/Image.h"
#include "engine/RectTransform.h"

void LoadingRing::Prepare() {
    // The size is taken only while startSize is still zero, and before the loop below collapses
    // the images; reading it again on a later Prepare would pick up a shrunken size.
    if (startSize == engine::Vector2{} && !images.empty())
        if (engine::Image* first = images.front().get()) startSize = first->rectTransform().sizeDelta();
    shrinking_.assign(images.size(), false);
    for (const auto& ref : images)
        if (engine::Image* image = ref.get()) image->rectTransform().SetSizeDelta({});
}

void LoadingRing::Step() {
    if (images.empty()) return;
    shrinking_.resize(images.size(), false);
    const int shown = currentImg % static_cast<int>(images.size());
    if (engine::Image* image = images[static_cast<std::size_t>(shown)].get()) {
        image->rectTransform().SetSizeDelta(startSize);
        image->color.a = 1.0f;
    }
    shrinking_[static_cast<std::size_t>(shown)] = false;
    // currentImg has not advanced yet, so this is the image before the one just shown: with 3
    // images and currentImg 0, image 0 appears and image 2 starts to shrink.
    StartShrinking(Previous());
    currentImg = (shown + 1) % static_cast<int>(images.size());
}

void LoadingRing::ShrinkPrevious() {
    StartShrinking(Previous());
}

int LoadingRing::Previous() const {
    const int count = static_cast<int>(images.size());
    if (count == 0) return -1;
    // The remainder of a negative number is negative in C++, so count is added: for currentImg 0
    // of 3, -1 becomes 2.
    return ((currentImg - 1) % count + count) % count;
}

void LoadingRing::StartShrinking(int index) {
    if (index < 0 || index >= static_cast<int>(images.size())) return;
    shrinking_.resize(images.size(), false);
    shrinking_[static_cast<std::size_t>(index)] = true;
}

bool LoadingRing::shrinking(int index) const {
    return index >= 0 && index < static_cast<int>(shrinking_.size()) &&
           shrinking_[static_cast<std::size_t>(index)];
}

void LoadingRing::Shrink(float seconds) {
    for (std::size_t i = 0; i < shrinking_.size() && i < images.size(); ++i) {
        if (!shrinking_[i]) continue;
        engine::Image* image = images[i].get();
        if (!image || image->rectTransform().sizeDelta().x <= 0) {
            shrinking_[i] = false;
            continue;
        }
        image->color.a -= seconds;
        engine::RectTransform& rect = image->rectTransform();
        const engine::Vector2 size = rect.sizeDelta();
        rect.SetSizeDelta({std::max(size.x - kShrinkSpeed * seconds, 0.0f),
                           std::max(size.y - kShrinkSpeed * seconds, 0.0f)});
    }
}
