/*
 * Declares the face-data screen for one worker at a time: a grid of workers bound through m_model
 * to m_workers, a period set by two date edits, and two thumbnail lists, one of his reads and one
 * of his reference photos, all backed by a FaceMgrStore. The public methods are the screen's
 * actions and handlers, and the accessors hand out its widgets and the face server address. Dates
 * move through setPeriod, and the private loaders refill the lists and the photo label for the
 * chosen worker. The message texts above are the prompts and results those actions show.
 */
#pragma once
// 근로자 얼굴인식 자료등록: a worker's reference photos for the
// face-recognition terminals, chosen from his terminal reads of a period;
// removing them, making one his registered photo, and the service's reset.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "common/base_screen.h"
#include "daily/face_mgr_store.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"

namespace pomini::daily {

inline const QString kFMgrCaption = QStringLiteral("근로자 얼굴인식 자료등록");
inline const QString kMsgFaceDbDown =
    QStringLiteral(" 얼굴인식 서버에 연결할 수 없습니다. 잠시후 다시 연결하세요.");
inline const QString kAskEnrol = QStringLiteral("해당 사진을 얼굴인식 자료로 등록하시겠습니까?");
inline const QString kMsgEnrolled = QStringLiteral("이미 등록된 사진입니다.");
inline const QString kAskRemove = QStringLiteral("해당 사진을 얼굴인식 자료에서 삭제하시겠습니까?");
inline const QString kMsgNoRefs = QStringLiteral("우측 하단 등록된 자료가 없습니다.");
inline const QString kMsgPickRef =
    QStringLiteral("우측 하단 등록된 자료 중 저장할 사진을 선택하세요.");
inline const QString kAskSavePhoto = QStringLiteral(
    "해당 근로자의 기본사진을 등록된 자료의 선택된 사진으로 저장(변경)하시겠습니까? ");
inline const QString kMsgPhotoSaved = QStringLiteral("사진이 저장되었습니다.");
inline const QString kAskReset = QStringLiteral(
    "해당 근로자의 이미 적용된 얼굴인식자료를 초기화하고 현재 등록 사진으로 자료화 "
    "하시겠습니까? ");
inline const QString kMsgResetDone = QStringLiteral("작업완료.");
inline const QString kMsgResetBusy = QStringLiteral("이미 얼굴인식 초기화 중입니다.");
inline const QString kMsgResetRefused = QStringLiteral("작업을 정상적으로 수행하지 못했습니다. ");
inline const QString kMsgResetFailed = QStringLiteral("작업을 정상적으로 수행하지 못했습니다.");
inline const QString kMsgFaceWorkFailed = QStringLiteral("작업을 정상적으로 수행하지 못했습니다.");

// The end of the period: 30 days after the start, and back.
QDate periodEndOf(const QDate& start);
QDate periodStartOf(const QDate& end);

// The screen itself; it owns its store and the datasets, while the widgets are created in
// buildLeft and buildRight.
class TfrmNMILaborFMgr : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    TfrmNMILaborFMgr(remote::Connection& connection, remote::Connection& base,
                     const remote::ClientConfig& config,
                     QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // "조회하기": the worker's reads of the period and his reference photos.
    void load() override;
    // Double-click on a read / a reference photo.
    void enrolRead(int row);
    void removeReference(int row);
    // "근로자 기본사진으로 저장" and "얼굴인식 초기화".
    void saveRegisteredPhoto();
    void resetFaceData();
    // The check boxes' re-query and the order box.
    void requeryWorkers();
    // index is a position in m_cmbOrder.
    void applyOrder(int index);
    void searchNearest();

    QTableView* grid() const { return m_grid; }
    remote::DataSet& workers() { return m_workers; }
    QComboBox* cmbOrder() const { return m_cmbOrder; }
    QLineEdit* edtSearch() const { return m_edtSearch; }
    QCheckBox* chkAll() const { return m_chkAll; }
    QCheckBox* chkClose() const { return m_chkClose; }
    QDateEdit* dtpFrom() const { return m_dtpFrom; }
    QDateEdit* dtpTo() const { return m_dtpTo; }
    QListWidget* lstReads() const { return m_lstReads; }
    QListWidget* lstRefs() const { return m_lstRefs; }
    QLabel* lblCount() const { return m_lblCount; }
    QLabel* imgPhoto() const { return m_imgPhoto; }
    const QString& faceDbAddress() const { return m_faceDbIp; }

private:
    QWidget* buildLeft();
    QWidget* buildRight();
    void openWorkers(const FaceWorkerFilter& filter);
    void workerChosen();
    void loadReferences();
    void loadPhoto();
    void setPeriod(const QDate& start, const QDate& end);
    // The field names are parameters, so one routine can fill either list from a dataset whose
    // columns are named differently.
    void fillThumbnails(QListWidget* list, remote::DataSet& set, const QString& siteField,
                        const QString& cardField, const QString& dateField,
                        const QString& kindField, const QString& timeField, const QString& keyField,
                        const QString& picField);
    // Static, so it rebuilds a FaceRead from what the item itself carries, without touching the
    // screen's datasets.
    static FaceRead readOf(const QListWidgetItem* item);
    void showCount();
    // A field of m_workers read as text.
    QString worker(const char* field) const;
    bool hasWorker() const;

    FaceMgrStore m_store;
    remote::ClientConfig m_config;
    // Handed out by faceDbAddress().
    QString m_faceDbIp;
    remote::DataSet m_workers;
    remote::DataSet m_lookup;
    // Unlike the widget pointers it has no default initializer, so the constructor has to set it
    // before the grid is bound.
    remote::DataSetModel* m_model;
    QTableView* m_grid = nullptr;
    QComboBox* m_cmbOrder = nullptr;
    QLineEdit* m_edtSearch = nullptr;
    QLabel* m_imgPhoto = nullptr;
    QCheckBox* m_chkAll = nullptr;
    QCheckBox* m_chkClose = nullptr;
    QDateEdit* m_dtpFrom = nullptr;
    QDateEdit* m_dtpTo = nullptr;
    QListWidget* m_lstReads = nullptr;
    QListWidget* m_lstRefs = nullptr;
    QLabel* m_lblCount = nullptr;
    bool m_movingPeriod = false;
    bool m_siteOrders = false;
};

}  // namespace pomini::daily
