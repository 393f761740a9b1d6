// The base of the city data sets that the data server answers in batches
// (observations, point forecasts).
//
// All objects of a download batch share one transfer and one request key:
// each adds its item to the batch request, re-signing the whole request, and
// then takes its own entry from the one reply by its position in the request
// (m_batchIndex). Feed is the data set's own class; it provides BaseAddress,
// the server's address for its requests, and has a shared transfer and key of
// its own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <cryptopp/secblock.h>

#include "feeds/Auth.h"
#include "feeds/DownloadableData.h"
#include "feeds/WebDownload.h"

// True when reply is the very reply that read was taken from (not one that
// merely holds the same bytes): the data sets of a batch read it once.
inline bool IsReplyRead(const std::weak_ptr<std::vector<uint8_t>>& read,
                        const std::shared_ptr<std::vector<uint8_t>>& reply)
{
    return !read.owner_before(reply) && !reply.owner_before(read);
}

template <class Feed>
class BatchedCityData : public CityVars
{
public:
    // m_batchIndex of an object that did not join the current batch (its
    // request was refused before it was made).
    static constexpr uint64_t NotInBatch = UINT64_MAX;

    using CityVars::CityVars;

    // The shared state of the batched objects.
    static WebDownload& BatchTransfer()
    {
        static WebDownload transfer;
        return transfer;
    }

    static CryptoPP::SecByteBlock& BatchKey()
    {
        static CryptoPP::SecByteBlock key(Auth::KeySize);
        return key;
    }

    // An object in a batch reports on the shared batch transfer (it has no
    // transfer of its own); one that makes its own request on its own
    // transfers.
    bool DownloadFailed() const override
    {
        if (!UsesBatchTransfer())
            return CityVars::DownloadFailed();
        return !BatchTransfer().Succeeded();
    }

    const void* GetDownloadObject() const override
    {
        if (!UsesBatchTransfer())
            return CityVars::GetDownloadObject();
        return &BatchTransfer();
    }

    bool GetBytesDownloaded(uint64_t& out) const override
    {
        if (!UsesBatchTransfer())
            return CityVars::GetBytesDownloaded(out);
        out = 0;
        return BatchTransfer().GetBytesReceived(out);
    }

    bool GetDownloadSpeed(double& out) const override
    {
        if (!UsesBatchTransfer())
            return CityVars::GetDownloadSpeed(out);
        double speed = 0.0;
        if (!BatchTransfer().GetSpeed(speed))
            return false;
        out = speed / 1024.0;
        return true;
    }

    bool IsDownloading() const override
    {
        if (!UsesBatchTransfer())
            return CityVars::IsDownloading();
        return BatchTransfer().m_receiving;
    }

    uint64_t m_batchIndex = 0; // position in the current batch request

protected:
    // False while the object makes a request of its own instead of joining
    // the batch.
    virtual bool UsesBatchTransfer() const { return true; }

    // The batch transfer's address, read under its lock.
    static std::string BatchURL()
    {
        WebDownload& transfer = BatchTransfer();
        std::lock_guard<std::mutex> lock(transfer.m_mutex);
        return transfer.m_url;
    }

    // Whether the batch transfer is under way: a data set that finds it idle
    // is the first of a new batch. A batch given up (its transfer cancelled
    // before any of its data sets handled the reply) leaves its address and
    // its items behind, which the next batch must not ask for again.
    static bool BatchUnderWay()
    {
        WebDownload& transfer = BatchTransfer();
        std::lock_guard<std::mutex> lock(transfer.m_mutex);
        return transfer.m_active;
    }

    // Gives the batch transfer the base address unless it has one already.
    static void PrepareBatchTransfer()
    {
        if (BatchURL().empty())
            BatchTransfer().SetURL(Feed::BaseAddress());
    }

    // Points the batch transfer back at the base address: the next update
    // starts a new batch.
    static void EndBatch() { BatchTransfer().SetURL(Feed::BaseAddress()); }

    // The reply of a finished transfer, its digest checked under the key. Null,
    // with m_errorText set, when the transfer failed, the reply is too short
    // or its digest is wrong.
    std::shared_ptr<std::vector<uint8_t>> SignedReply(WebDownload& transfer, const CryptoPP::SecByteBlock& key)
    {
        if (!transfer.Succeeded())
        {
            m_errorText = transfer.GetErrorText();
            return nullptr;
        }
        std::shared_ptr<std::vector<uint8_t>> reply = transfer.GetBinary();
        if (!reply || reply->size() < 3)
        {
            m_errorText = "Server reply missing bytes";
            return nullptr;
        }
        // Every data set of a batch takes its entry from the one reply: its
        // digest is checked by the first of them, not again by each (all on
        // the download thread).
        static std::weak_ptr<std::vector<uint8_t>> s_checked;
        static const CryptoPP::SecByteBlock* s_checkedKey = nullptr;
        const bool checked = s_checkedKey == &key && IsReplyRead(s_checked, reply);
        if (!checked && !Auth::VerifyReply(reply->data(), reply->size(), key))
        {
            m_errorText = "Data corrupted";
            return nullptr;
        }
        s_checked = reply;
        s_checkedKey = &key;
        return reply;
    }
};
