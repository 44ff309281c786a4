-- Reference photos of the face-recognition service.

create table minigface (
    lfid bigint generated always as identity primary key,
    member_mid varchar(10) not null,
    lfjuno varchar(14) not null,
    lfscode varchar(10) not null,
    lffcode varchar(8),
    lfnal varchar(8),
    lfpic bytea,
    lfgubun varchar(1),
    lfwtime timestamp(0),
    lfregdate timestamp default current_timestamp,
    lfflag varchar(1),
    lfuniqid varchar(32),
    lfdumy varchar(50),
    lfdumy1 varchar(50),
    lfdumy2 varchar(50),
    lfdumy3 varchar(50),
    lfdumy4 varchar(50),
    lfdumy5 varchar(50)
);
create index minigface_worker_idx on minigface (member_mid, lfscode, lfjuno, lfwtime);
